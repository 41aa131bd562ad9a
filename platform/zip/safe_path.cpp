// Path safety of entry names: the one check between an archive's names and the file system.
#include "zip/safe_path.h"

#include "base/relative_path.h"

namespace orbelune::zip {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::optional<std::vector<std::string>> safe_components(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return base::components_inside_top(name);
}

std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
  const auto components = safe_components(name);
  if (!components) return std::nullopt;
  // Only ordinary components remain, so the path holds no "." or "..".
  std::filesystem::path path;
  for (const auto& component : *components) path /= component;
  return path;
}

bool names_folder(std::string_view name) { return !name.empty() && is_separator(name.back()); }

}  // namespace orbelune::zip
