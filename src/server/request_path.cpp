// Request paths: cutting, decoding, and keeping them inside the root whatever separator they use.
#include "server/request_path.h"

#include "server/decode_percent_escapes.h"

namespace orbelune {

std::string request_path_from_target(std::string_view target) {
  // Only the query goes: "#" never reaches a server from a browser, so one that does is a name.
  if (const auto query = target.find('?'); query != std::string_view::npos) target = target.substr(0, query);
  // Every leading "/" goes before decoding, so an escaped one at the start stays and is refused later.
  const auto first_kept = target.find_first_not_of('/');
  target = first_kept == std::string_view::npos ? std::string_view() : target.substr(first_kept);
  auto decoded = decode_percent_escapes(target);
  if (!decoded) return std::string(target);
  return std::move(*decoded);
}

static bool is_separator(char c) { return c == '/' || c == '\\'; }

static bool starts_with_drive_prefix(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char letter = path[0];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

std::optional<std::vector<std::string>> components_inside_root(std::string_view request_path) {
  if (!request_path.empty() && is_separator(request_path.front())) return std::nullopt;
  if (starts_with_drive_prefix(request_path)) return std::nullopt;
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= request_path.size()) {
    std::size_t end = start;
    while (end < request_path.size() && !is_separator(request_path[end])) ++end;
    const std::string_view component = request_path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
      continue;
    }
    components.emplace_back(component);
  }
  return components;
}

}  // namespace orbelune
