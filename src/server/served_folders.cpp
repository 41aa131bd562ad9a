#include "server/served_folders.h"

#include <mutex>
#include <set>

namespace orbelune {
namespace {

std::mutex folders_mutex;
std::set<std::filesystem::path> folders;

}  // namespace

void register_extraction_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(folders_mutex);
  folders.insert(folder.lexically_normal());
}

bool is_registered_extraction_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(folders_mutex);
  return folders.contains(folder.lexically_normal());
}

}  // namespace orbelune
