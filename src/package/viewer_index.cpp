#include "package/viewer_index.h"

#include <system_error>

#include "package/file_text.h"

namespace orbelune {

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
