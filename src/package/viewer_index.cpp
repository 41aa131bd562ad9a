#include "package/viewer_index.h"

#include <sys/stat.h>

#include <system_error>

namespace orbelune {
namespace {

// Metadata readable, links followed: a folder of that name counts too.
bool path_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::filesystem::path> find_viewer_index(const std::filesystem::path& web) {
  std::error_code error;
  std::filesystem::directory_iterator entries(web, error);
  if (error) return std::nullopt;  // no fallback when the listing cannot start
  // The listing's own order decides between several tour folders; it is deliberately not sorted.
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    const std::filesystem::path candidate = entries->path();
    if (!is_folder(candidate)) continue;
    std::filesystem::path index = candidate / "index.html";
    if (path_exists(index)) return index;
  }
  std::filesystem::path fallback = web / "index.html";
  if (path_exists(fallback)) return fallback;
  return std::nullopt;
}

}  // namespace orbelune
