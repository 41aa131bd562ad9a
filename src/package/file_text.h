#pragma once
// The file-system questions, the reads in pieces and the whole-file writes of the opener.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace orbelune {

// True when the path's metadata can be read, links followed; a folder counts. A name with a NUL
// byte names nothing: the system would look up only the part before it.
bool path_exists(const std::filesystem::path& path);

// True when the path names a folder, links followed.
bool is_folder(const std::filesystem::path& path);

// Takes a file's bytes as they come; an error stops the reading and is passed on.
using PieceReader = std::function<std::expected<void, std::string>(std::string_view bytes)>;
inline constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

// Hands `each` the open file's bytes from `begin` up to `end` (or up to its end), a buffer at a
// time, going on after interrupted reads; the system's error text when a read fails.
std::expected<void, std::string> for_each_piece(int fd, std::uint64_t begin, std::uint64_t end, std::span<char> buffer,
                                                const PieceReader& each);

// Writes all of `bytes` to the open file, going on after interrupted writes; the system's error
// text on failure.
std::expected<void, std::string> write_all_bytes(int fd, std::string_view bytes);

// Writes the new content of a file into the open file it is given; the system's error text on failure.
using FileWriter = std::function<std::expected<void, std::string>(int fd)>;

// Replaces the existing file whole with what `write` writes: it goes to a new file in the same
// folder, which then takes the old one's permissions and is renamed over it, so the file never
// holds a part of it. On failure the new file is removed, the old one is left byte for byte, and
// the error text comes back.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, const FileWriter& write);

}  // namespace orbelune
