#pragma once
// Whole-file reads and writes for the small files the opener edits.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orbelune {

// The file's bytes, or the system's error text.
std::expected<std::string, std::string> read_file_bytes(const std::filesystem::path& path);

// Creates or truncates the file and writes all of `bytes`; the system's error text on failure.
std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orbelune
