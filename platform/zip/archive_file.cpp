// Opens the archive file and reads byte ranges of it with pread.
#include "zip/archive_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/open_for_reading.h"
#include "base/os_error.h"

namespace orbelune::zip {

static Error open_error(int os_error_code) { return {ErrorKind::Open, base::os_error_text(os_error_code)}; }

std::expected<ArchiveFile, Error> ArchiveFile::open(const std::filesystem::path& path) {
  base::UniqueFd fd = base::open_for_reading(path.c_str());
  // errno is read right after the failing call, before anything else can change it.
  if (!fd.valid()) return std::unexpected(open_error(errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return std::unexpected(open_error(errno));
  // A folder gets the system's own error text.
  if (S_ISDIR(status.st_mode)) return std::unexpected(open_error(EISDIR));
  if (!S_ISREG(status.st_mode)) return std::unexpected(Error{ErrorKind::Open, "not a regular file"});
  // The size is taken once here; a file that shrinks later makes read_at fail rather than change
  // it.
  return ArchiveFile(std::move(fd), static_cast<std::uint64_t>(status.st_size));
}

std::expected<void, Error> ArchiveFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  while (!out.empty()) {
    // pread reads at the given offset without moving the descriptor's file position.
    const ssize_t got = ::pread(m_fd.get(), out.data(), out.size(), static_cast<off_t>(offset));
    if (got < 0) {
      // An interrupted call is retried.
      if (errno == EINTR) continue;
      return std::unexpected(io_error(errno));
    }
    // The file shrank after it was opened.
    if (got == 0) return std::unexpected(Error{ErrorKind::Io, "Unexpected end of file"});
    // A short read is not an error: the rest is asked for from the advanced offset.
    out = out.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  return {};
}

}  // namespace orbelune::zip
