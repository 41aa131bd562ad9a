/*
 * Splits a path from outside into its components in one pass. Absolute and drive-prefixed forms
 * are refused before the walk, and climbs above the top are refused as they happen.
 */
#include "base/relative_path.h"

#include <algorithm>

namespace orbelune::base {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool starts_with_drive_prefix(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

}  // namespace

std::optional<std::vector<std::string>> components_inside_top(std::string_view path) {
  // A leading backslash counts as well, so "\\server\share" is refused just as "/etc" is.
  if (!path.empty() && is_separator(path.front())) return std::nullopt;
  if (starts_with_drive_prefix(path)) return std::nullopt;
  std::vector<std::string> components;
  // Sized once for ordinary paths: growing it step by step cost more than the rest of the walk.
  constexpr std::ptrdiff_t most_reserved = 32;
  // One more piece than there are separators is the most there can be: "a/b/c" reserves 3, and the
  // count is capped at 32.
  components.reserve(static_cast<std::size_t>(
      std::min(most_reserved, 1 + std::count_if(path.begin(), path.end(), is_separator))));
  std::size_t start = 0;
  // The test is <= so that the last piece is read even when it is empty. With "a/", "a" is read,
  // then an empty piece is read and dropped, and only then does start pass the size.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // A ".." with nothing left to undo would climb out. "a/../.." fails at the second "..",
      // while "a/../b" gives just "b".
      if (components.empty()) return std::nullopt;
      components.pop_back();
      continue;
    }
    components.emplace_back(component);
  }
  return components;
}

}  // namespace orbelune::base
