#pragma once
// UTF-8 validity, as request paths and file extensions need it.
#include <string_view>

namespace orbelune::server {

// True for well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

}  // namespace orbelune::server
