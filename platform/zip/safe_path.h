#pragma once
// Which entry names stay inside the extraction folder, and the relative path they name.
#include <filesystem>
#include <optional>
#include <string_view>

namespace orbelune::zip {

// The name as a relative path, "/" and "\" both separating components, "." and ".." resolved.
// Nothing when the name holds a NUL, begins with a drive prefix ("C:") or a separator (a root or
// a network prefix), or climbs above the top with "..". An empty name gives the empty path.
std::optional<std::filesystem::path> safe_relative_path(std::string_view name);

// Whether the name ends in "/" or "\".
bool names_folder(std::string_view name);

}  // namespace orbelune::zip
