#include "package/file_text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/os_error.h"
#include "base/unique_fd.h"

namespace orbelune {
bool path_exists(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::expected<void, std::string> for_each_piece(int fd, std::uint64_t begin, std::uint64_t end, std::span<char> buffer,
                                                const PieceReader& each) {
  for (std::uint64_t offset = begin; offset < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - offset));
    const ssize_t n = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(base::os_error_text(errno));
    }
    if (n == 0) break;
    if (auto done = each(std::string_view(buffer.data(), static_cast<std::size_t>(n))); !done) return done;
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

namespace {

// The new file beside the one it replaces; removed again unless it has taken the old one's place.
class NewFile {
 public:
  explicit NewFile(const std::filesystem::path& beside) {
    // A short name of its own: one made from a long file name could run past the length limit.
    std::string pattern = (beside.parent_path() / ".orbelune-new-XXXXXX").string();
    m_fd = base::UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (m_fd.valid()) m_path = std::move(pattern);
  }
  ~NewFile() {
    m_fd.reset();
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool valid() const { return m_fd.valid(); }
  int fd() const { return m_fd.get(); }

  // Closed here, not by the owner, so that a failing close is reported rather than lost.
  std::expected<void, std::string> close() {
    if (::close(m_fd.release()) != 0) return std::unexpected(base::os_error_text(errno));
    return {};
  }

  std::expected<void, std::string> rename_over(const std::filesystem::path& target) {
    if (::rename(m_path.c_str(), target.c_str()) != 0) return std::unexpected(base::os_error_text(errno));
    m_path.clear();
    return {};
  }

 private:
  base::UniqueFd m_fd;
  std::string m_path;
};

}  // namespace

std::expected<void, std::string> write_all_bytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(base::os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, const FileWriter& write) {
  struct stat old_file;
  if (::stat(path.c_str(), &old_file) != 0) return std::unexpected(base::os_error_text(errno));
  NewFile file(path);
  if (!file.valid()) return std::unexpected(base::os_error_text(errno));
  if (auto written = write(file.fd()); !written) return written;
  if (::fchmod(file.fd(), old_file.st_mode & 07777) != 0) return std::unexpected(base::os_error_text(errno));
  // Some file systems report a full disk only when the data goes out, so it goes out before the rename.
  if (::fsync(file.fd()) != 0) return std::unexpected(base::os_error_text(errno));
  if (auto closed = file.close(); !closed) return closed;
  return file.rename_over(path);
}

}  // namespace orbelune
