// Locates the end-of-central-directory record from the end of the file.
#include "zip/directory_end.h"

#include <algorithm>
#include <vector>

#include "zip/byte_cursor.h"
#include "zip/format.h"

namespace orbelune::zip {

static std::uint32_t load_uint32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// The record may be followed by a comment of up to 64 KiB; only the tail is searched.
static std::expected<std::uint64_t, Error> find_end_record(const ArchiveFile& file) {
  const std::uint64_t window = std::min<std::uint64_t>(
      file.size(), format::end_of_central_dir_length + format::max_comment_length);
  if (window < format::end_of_central_dir_length) return std::unexpected(invalid_archive("Could not find EOCD"));
  std::vector<std::uint8_t> tail(window);
  const std::uint64_t tail_start = file.size() - window;
  if (auto read = file.read_at(tail_start, tail); !read) return std::unexpected(read.error());
  for (std::size_t i = tail.size() - format::end_of_central_dir_length + 1; i-- > 0;) {
    if (load_uint32(&tail[i]) != format::end_of_central_dir_signature) continue;
    // The last record is the archive's. Trailing bytes after its comment are tolerated, but a
    // comment that runs past the end means a truncated file: an earlier record would be a
    // leftover from some other archive, so the search does not go on.
    const std::uint16_t comment_length = static_cast<std::uint16_t>(tail[i + 20] | tail[i + 21] << 8);
    if (i + format::end_of_central_dir_length + comment_length > tail.size()) break;
    return tail_start + i;
  }
  return std::unexpected(invalid_archive("Could not find EOCD"));
}

static DirectoryEnd parse_end_record(std::span<const std::uint8_t> record, std::uint64_t position) {
  ByteCursor cursor(record);
  cursor.uint32();  // signature
  cursor.uint16();  // number of this disk
  cursor.uint16();  // disk where the central directory starts
  cursor.uint16();  // entries on this disk
  DirectoryEnd end;
  end.entry_count = cursor.uint16();
  end.directory_size = cursor.uint32();
  end.directory_offset = cursor.uint32();
  end.record_position = position;
  return end;
}

static bool needs_zip64(const DirectoryEnd& end) {
  return end.entry_count == format::zip64_marker_16 || end.directory_size == format::zip64_marker_32 ||
         end.directory_offset == format::zip64_marker_32;
}

static std::expected<bool, Error> read_zip64_end_record(const ArchiveFile& file, std::uint64_t position,
                                                       DirectoryEnd& end) {
  if (position > file.size() || file.size() - position < format::zip64_end_of_central_dir_length) return false;
  std::uint8_t record[format::zip64_end_of_central_dir_length];
  if (auto read = file.read_at(position, record); !read) return std::unexpected(read.error());
  ByteCursor cursor(record);
  if (cursor.uint32() != format::zip64_end_of_central_dir_signature) return false;
  cursor.uint64();  // size of the record
  cursor.uint16();  // version made by
  cursor.uint16();  // version needed to extract
  cursor.uint32();  // number of this disk
  cursor.uint32();  // disk where the central directory starts
  cursor.uint64();  // entries on this disk
  end.entry_count = cursor.uint64();
  end.directory_size = cursor.uint64();
  end.directory_offset = cursor.uint64();
  end.record_position = position;
  end.zip64 = true;
  return true;
}

// The locator sits right before the classic record. Its offset of the ZIP64 record is tried first;
// when bytes were put in front of the archive, the record is found right before the locator.
static std::expected<void, Error> apply_zip64(const ArchiveFile& file, DirectoryEnd& end) {
  const std::uint64_t classic_position = end.record_position;
  if (classic_position < format::zip64_end_of_central_dir_locator_length) return {};
  const std::uint64_t locator_position = classic_position - format::zip64_end_of_central_dir_locator_length;
  std::uint8_t locator[format::zip64_end_of_central_dir_locator_length];
  if (auto read = file.read_at(locator_position, locator); !read) return std::unexpected(read.error());
  ByteCursor cursor(locator);
  if (cursor.uint32() != format::zip64_end_of_central_dir_locator_signature) return {};
  cursor.uint32();  // disk with the ZIP64 end record
  const std::uint64_t record_offset = cursor.uint64();
  auto found = read_zip64_end_record(file, record_offset, end);
  if (!found) return std::unexpected(found.error());
  if (*found) return {};
  if (locator_position >= format::zip64_end_of_central_dir_length) {
    found = read_zip64_end_record(file, locator_position - format::zip64_end_of_central_dir_length, end);
    if (!found) return std::unexpected(found.error());
    if (*found) return {};
  }
  return std::unexpected(invalid_archive("Invalid Zip64 end of central directory record"));
}

std::expected<DirectoryEnd, Error> find_directory_end(const ArchiveFile& file) {
  auto position = find_end_record(file);
  if (!position) return std::unexpected(position.error());
  std::uint8_t record[format::end_of_central_dir_length];
  if (auto read = file.read_at(*position, record); !read) return std::unexpected(read.error());
  DirectoryEnd end = parse_end_record(record, *position);
  if (needs_zip64(end)) {
    if (auto applied = apply_zip64(file, end); !applied) return std::unexpected(applied.error());
  }
  return end;
}

}  // namespace orbelune::zip
