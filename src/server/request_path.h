#pragma once
// From a raw request target to the path it names below the server's root.
#include <optional>
#include <string>
#include <string_view>

namespace orbelune {

// The target before its first "?", without its leading "/" characters, percent-decoded; undecoded
// when the decoded bytes are not UTF-8. It is also the text a 404 answer names.
std::string request_path_from_target(std::string_view target);

}  // namespace orbelune
