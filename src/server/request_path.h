#pragma once
// From a raw request target to the path it names below the server's root.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune {

// The target before its first "?", without its leading "/" characters, percent-decoded; undecoded
// when the decoded bytes are not UTF-8. It is also the text a 404 answer names.
std::string request_path_from_target(std::string_view target);

// The components of a request path, read with "/" and "\" as separators, with "." and empty
// components dropped and each ".." taking back the one before it. Nothing when the path leads
// outside the root: it starts with a separator or a drive prefix ("C:"), or a ".." climbs above it.
std::optional<std::vector<std::string>> components_inside_root(std::string_view request_path);

}  // namespace orbelune
