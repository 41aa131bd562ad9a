#pragma once
// Relative paths that come from outside (archive names, request paths) and must stay below a top folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::base {

// The components of `path`, read with "/" and "\" both as separators whatever system wrote it, with
// "." and empty components dropped and each ".." taking back the one before it. Nothing when the path
// would leave its top: it begins with a separator (a root, or a network or device prefix) or with a
// drive prefix ("C:"), or a ".." climbs above the top.
std::optional<std::vector<std::string>> components_inside_top(std::string_view path);

}  // namespace orbelune::base
