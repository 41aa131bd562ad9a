#pragma once
// The archive's file, opened read-only, read at explicit offsets.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "zip/error.h"
#include "base/unique_fd.h"

namespace orbelune::zip {

class ArchiveFile {
 public:
  // Opens `path` for reading, without waiting on it. Anything but a regular file is refused at
  // once: a folder with the system's "Is a directory" error, as reading it would fail anyway, the
  // rest (a pipe, a device, a socket) with "not a regular file". Errors are of kind Open.
  static std::expected<ArchiveFile, Error> open(const std::filesystem::path& path);

  std::uint64_t size() const { return m_size; }

  // Fills `out` from `offset`; an i/o error when the system fails or the file ends first.
  std::expected<void, Error> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  ArchiveFile(base::UniqueFd fd, std::uint64_t size) : m_fd(std::move(fd)), m_size(size) {}

  base::UniqueFd m_fd;
  std::uint64_t m_size = 0;
};

}  // namespace orbelune::zip
