#include "server/served_folders.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace orbelune {
namespace {

std::mutex folders_mutex;
// Kept as text in normal form, so that a lookup for every request compares strings only.
std::set<std::string, std::less<>> folders;

// "/tmp/x/" and "/tmp//x" name the same folder as "/tmp/x".
std::string normal_form(const std::filesystem::path& folder) {
  auto normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.native();
}

// Normalising costs more than the rest of an answer; an absolute path without empty, "." or ".."
// components and without a trailing "/" is in normal form already.
bool is_normal_form(std::string_view path) {
  if (!path.starts_with('/') || path.size() < 2 || path.ends_with('/')) return false;
  for (std::size_t start = 1; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

void register_extraction_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(folders_mutex);
  folders.insert(normal_form(folder));
}

bool is_registered_extraction_folder(std::string_view folder) {
  std::lock_guard lock(folders_mutex);
  if (is_normal_form(folder)) return folders.contains(folder);
  return folders.contains(normal_form(std::filesystem::path(folder)));
}

}  // namespace orbelune
