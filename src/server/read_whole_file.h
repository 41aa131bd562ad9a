#pragma once
// Reading a served file whole into memory.
#include <expected>
#include <filesystem>
#include <string>

namespace orbelune {

enum class FileProblem {
  NotRegularFile,  // missing, a folder, anything but a regular file, or a path that cannot be queried
  ReadFailed,  // a regular file that could not be read
};

// The whole content of a regular file, links followed.
std::expected<std::string, FileProblem> read_whole_file(const std::filesystem::path& path);

}  // namespace orbelune
