#include "server/served_folders.h"

#include <mutex>
#include <set>

namespace orbelune {
namespace {

std::mutex folders_mutex;
std::set<std::filesystem::path> folders;

// "/tmp/x/" and "/tmp//x" name the same folder as "/tmp/x".
std::filesystem::path normal_form(const std::filesystem::path& folder) {
  auto normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

void register_extraction_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(folders_mutex);
  folders.insert(normal_form(folder));
}

bool is_registered_extraction_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(folders_mutex);
  return folders.contains(normal_form(folder));
}

}  // namespace orbelune
