// Path safety of entry names: the one check between an archive's names and the file system.
#include "zip/safe_path.h"

#include <vector>

namespace orbelune::zip {

static bool is_separator(char c) { return c == '/' || c == '\\'; }

static bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static bool has_prefix_or_root(std::string_view name) {
  if (!name.empty() && is_separator(name[0])) return true;               // "/x", "\x", "//server/share"
  return name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':';  // "C:x", "C:\x"
}

std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
  if (name.find('\0') != std::string_view::npos || has_prefix_or_root(name)) return std::nullopt;
  // Components are kept as views into `name`; only the ordinary ones remain, so the path that is
  // built below holds no "." or "..".
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  std::filesystem::path path;
  for (const auto component : components) path /= component;
  return path;
}

bool names_folder(std::string_view name) { return !name.empty() && is_separator(name.back()); }

}  // namespace orbelune::zip
