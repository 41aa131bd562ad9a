// Served files are read with plain system calls: the file is opened first and asked what it is,
// which saves a separate lookup by name for every request, and its bytes are read straight into
// the answer's buffer, which is not zero-filled first.
#include "server/read_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.h"

namespace orbelune {

// A name with a NUL byte names no file at all; the system would see only the part before it.
static bool names_a_file(const std::filesystem::path& path) {
  return path.native().find('\0') == std::string::npos;
}

// When opening failed, a regular file that is there is one that cannot be read.
static FileProblem problem_after_failed_open(const std::filesystem::path& path) {
  struct stat status {};
  const bool regular = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  return regular ? FileProblem::ReadFailed : FileProblem::NotRegularFile;
}

static bool read_exactly(int fd, std::string& content, std::size_t size) {
  bool failed = false;
  content.resize_and_overwrite(size, [&](char* buffer, std::size_t capacity) {
    std::size_t filled = 0;
    while (filled < capacity) {
      const ssize_t got = ::read(fd, buffer + filled, capacity - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed = true;
        break;
      }
      if (got == 0) break;  // the file shrank since it was opened
      filled += static_cast<std::size_t>(got);
    }
    return filled;
  });
  return !failed;
}

std::expected<std::string, FileProblem> read_whole_file(const std::filesystem::path& path) {
  if (!names_a_file(path)) return std::unexpected(FileProblem::NotRegularFile);
  // O_NONBLOCK: a FIFO must not hold the server until someone writes to it; it is refused below.
  base::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return std::unexpected(problem_after_failed_open(path));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::unexpected(FileProblem::NotRegularFile);
  if (!S_ISREG(status.st_mode)) return std::unexpected(FileProblem::NotRegularFile);
  std::string content;
  if (!read_exactly(file.get(), content, static_cast<std::size_t>(status.st_size))) {
    return std::unexpected(FileProblem::ReadFailed);
  }
  return content;
}

}  // namespace orbelune
