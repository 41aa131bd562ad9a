#pragma once
// Reading a served file whole into memory.
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace orbelune {

// True only for an existing regular file, links followed; false for anything that cannot be queried.
bool is_regular_file(const std::filesystem::path& path);

// The whole content, or the system's error.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

}  // namespace orbelune
