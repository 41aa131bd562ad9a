#pragma once
// Case-insensitive comparison for protocol text: header names, host names, file extensions.
// Only ASCII letters fold; other bytes compare as they are, whatever the locale.
#include <algorithm>
#include <string_view>

namespace orbelune::base {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace orbelune::base
