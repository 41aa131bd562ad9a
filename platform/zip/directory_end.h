#pragma once
// Finding the end of the central directory: the classic record and its ZIP64 counterpart.
#include <cstdint>
#include <expected>

#include "zip/archive_file.h"
#include "zip/error.h"

namespace orbelune::zip {

struct DirectoryEnd {
  std::uint64_t entry_count = 0;       // as recorded; only 16 bits of it without ZIP64
  std::uint64_t directory_size = 0;    // as recorded
  std::uint64_t directory_offset = 0;  // as recorded, relative to the archive's first byte
  std::uint64_t record_position = 0;   // where the (ZIP64) end record lies in the file
  bool zip64 = false;
};

// The last end-of-central-directory record of the file and, when it says so, the ZIP64 record
// its locator points to. "Could not find EOCD" when there is none or its comment runs past the
// end of the file.
std::expected<DirectoryEnd, Error> find_directory_end(const ArchiveFile& file);

}  // namespace orbelune::zip
