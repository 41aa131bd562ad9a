#pragma once
// The central directory: one record per entry, in the archive's order.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "zip/archive_file.h"
#include "zip/directory_end.h"
#include "zip/error.h"

namespace orbelune::zip {

struct CentralEntry {
  std::string name;  // decoded to UTF-8
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;  // relative to the archive's first byte
  std::uint32_t header_lengths = 0;       // of the stored name and extra field, a guess for the local header's
};

struct CentralDirectory {
  std::vector<CentralEntry> entries;
  std::uint64_t archive_start = 0;  // bytes in front of the archive (a self-extractor's stub)
};

// Reads every record between the directory's start and the end record. "Invalid central
// directory" when a record is damaged or the number of records differs from the recorded one.
std::expected<CentralDirectory, Error> read_central_directory(const ArchiveFile& file, const DirectoryEnd& end);

}  // namespace orbelune::zip
