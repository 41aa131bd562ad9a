#pragma once
// UTF-8 checks for file contents, request paths and archive names, and for paths that become text.
#include <string>
#include <string_view>

namespace orbelune::base {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace orbelune::base
