#pragma once
// Finds the tour page inside the web export folder.
#include <filesystem>
#include <optional>

namespace orbelune {

// The index.html of the first folder of `web`, in listing order, that has one; else web/index.html
// when it exists. Nothing when neither exists or when `web` cannot be listed.
std::optional<std::filesystem::path> find_viewer_index(const std::filesystem::path& web);

}  // namespace orbelune
