// Opens the archive file and reads byte ranges of it with pread.
#include "zip/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orbelune::zip {

std::expected<ArchiveFile, std::error_code> ArchiveFile::open(const std::filesystem::path& path) {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(std::error_code(errno, std::system_category()));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  if (S_ISDIR(status.st_mode)) return std::unexpected(std::error_code(EISDIR, std::system_category()));
  return ArchiveFile(std::move(fd), static_cast<std::uint64_t>(status.st_size));
}

std::expected<void, Error> ArchiveFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  while (!out.empty()) {
    const ssize_t got = ::pread(m_fd.get(), out.data(), out.size(), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error(errno));
    }
    // The file shrank after it was opened.
    if (got == 0) return std::unexpected(Error{ErrorKind::Io, "Unexpected end of file"});
    out = out.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  return {};
}

}  // namespace orbelune::zip
