#pragma once
// Writes every safely named entry of a tour package into an extraction folder.
#include <expected>
#include <filesystem>
#include <string>

namespace orbelune {

// Success, or the error's text: the reader's text for an archive error, the system's text
// ("... (os error N)") for a file-system error.
std::expected<void, std::string> extract_package(const std::filesystem::path& package,
                                                 const std::filesystem::path& folder);

}  // namespace orbelune
