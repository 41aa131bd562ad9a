#pragma once
// The tour's display name from project.json at the top of an extraction folder.
#include <filesystem>
#include <optional>
#include <string>

namespace orbelune {

// The string member "name" of project.json's top-level object, or nothing on any failure.
std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder);

}  // namespace orbelune
