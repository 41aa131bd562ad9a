// Served files are opened with plain system calls: the file is opened first and asked what it is,
// which saves a separate lookup by name for every request.
#include "server/served_file.h"

#include <sys/stat.h>

#include "base/open_for_reading.h"

namespace orbelune {

// A name with a NUL byte names no file at all; the system would see only the part before it.
static bool names_a_file(const std::string& path) { return path.find('\0') == std::string::npos; }

// When opening failed, a regular file that is there is one that cannot be read.
static FileProblem problem_after_failed_open(const std::string& path) {
  struct stat status {};
  const bool regular = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  return regular ? FileProblem::ReadFailed : FileProblem::NotRegularFile;
}

std::expected<ServedFile, FileProblem> open_served_file(const std::string& path) {
  if (!names_a_file(path)) return std::unexpected(FileProblem::NotRegularFile);
  // A FIFO must not hold the server until someone writes to it; it is refused below.
  base::UniqueFd file = base::open_for_reading(path.c_str());
  if (!file.valid()) return std::unexpected(problem_after_failed_open(path));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::unexpected(FileProblem::NotRegularFile);
  }
  return ServedFile{std::move(file), static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace orbelune
