// Served files are read with plain system calls: one open, one fstat, and reads straight into the
// answer's buffer, which is not zero-filled first.
#include "server/read_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orbelune {

namespace {

// Closes the descriptor when the read is over, however it ends.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }

 private:
  int m_fd;
};

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

}  // namespace

// A name with a NUL byte names no file at all; the system would see only the part before it.
static bool names_a_file(const std::filesystem::path& path) {
  return path.native().find('\0') == std::string::npos;
}

bool is_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return names_a_file(path) && std::filesystem::is_regular_file(path, error);
}

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  if (!names_a_file(path)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(last_error());
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::unexpected(last_error());

  std::string content;
  std::error_code error;
  const auto size = static_cast<std::size_t>(status.st_size);
  content.resize_and_overwrite(size, [&](char* buffer, std::size_t capacity) {
    std::size_t filled = 0;
    while (filled < capacity) {
      const ssize_t got = ::read(file.get(), buffer + filled, capacity - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = last_error();
        break;
      }
      if (got == 0) break;  // the file shrank since fstat
      filled += static_cast<std::size_t>(got);
    }
    return filled;
  });
  if (error) return std::unexpected(error);
  return content;
}

}  // namespace orbelune
