#include "package/project_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

#include "base/unique_fd.h"
#include "package/project_name_scan.h"

namespace orbelune {
namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder) {
  const base::UniqueFd file(::open((extraction_folder / "project.json").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBuffer);
  ProjectNameScan scan;
  while (!scan.failed()) {
    const ssize_t n = ::read(file.get(), buffer.get(), kReadBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return std::move(scan).finish();
    scan.feed({buffer.get(), static_cast<std::size_t>(n)});
  }
  return std::nullopt;
}

}  // namespace orbelune
