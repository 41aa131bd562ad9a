#pragma once
// Which entry names stay inside the extraction folder, and the relative path they name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::zip {

// The name as a relative path, "/" and "\" both separating components, "." and ".." resolved.
// Nothing when the name holds a NUL, begins with a drive prefix ("C:") or a separator (a root or
// a network prefix), or climbs above the top with "..". An empty name gives the empty path.
std::optional<std::filesystem::path> safe_relative_path(std::string_view name);

// The same path's components, for callers that walk them without building the path.
std::optional<std::vector<std::string>> safe_components(std::string_view name);

// Whether `c` separates components of a name: "/" or "\".
bool is_separator(char c);

// Whether the name ends in "/" or "\".
bool names_folder(std::string_view name);

}  // namespace orbelune::zip
