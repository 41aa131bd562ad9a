// Walks the central directory record by record.
#include "zip/central_directory.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "zip/byte_cursor.h"
#include "zip/entry_name.h"
#include "zip/format.h"

namespace orbelune::zip {
namespace {

// Reads a byte range of the file front to back through a fixed buffer, so that a directory of
// any recorded size costs no more memory than its largest record.
class SequentialReader {
 public:
  SequentialReader(const ArchiveFile& file, std::uint64_t position, std::uint64_t end)
      : m_file(file), m_position(position), m_end(end) {}

  std::uint64_t remaining() const { return m_end - m_position + (m_filled - m_used); }

  // The next `length` bytes; valid until the next call. Nothing when the range ends first.
  std::expected<std::span<const std::uint8_t>, Error> take(std::size_t length) {
    if (length > remaining()) return std::span<const std::uint8_t>{};
    if (m_filled - m_used < length) {
      std::memmove(m_buffer.get(), m_buffer.get() + m_used, m_filled - m_used);
      m_filled -= m_used;
      m_used = 0;
      const std::size_t room = buffer_size - m_filled;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, m_end - m_position));
      if (auto read = m_file.read_at(m_position, {m_buffer.get() + m_filled, want}); !read) {
        return std::unexpected(read.error());
      }
      m_position += want;
      m_filled += want;
    }
    auto view = std::span<const std::uint8_t>(m_buffer.get() + m_used, length);
    m_used += length;
    return view;
  }

 private:
  // Large enough for the largest record: the fixed part and three 16-bit lengths of variable data.
  static constexpr std::size_t buffer_size = 256 * 1024;

  const ArchiveFile& m_file;
  std::uint64_t m_position;
  std::uint64_t m_end;
  std::unique_ptr<std::uint8_t[]> m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size);
  std::size_t m_filled = 0;
  std::size_t m_used = 0;
};

}  // namespace

static std::uint32_t peek_signature(std::span<const std::uint8_t> bytes) { return ByteCursor(bytes).uint32(); }

// Bytes in front of the archive shift every offset. The shift is where the directory actually
// ends minus where it says it ends; but some writers record a wrong directory size, so a record
// found at the unshifted offset wins.
// The caller has checked that the directory's offset lies before the end record.
static std::expected<std::uint64_t, Error> find_archive_start(const ArchiveFile& file, const DirectoryEnd& end) {
  if (end.directory_size >= end.record_position - end.directory_offset) return 0;
  const std::uint64_t claimed_end = end.directory_offset + end.directory_size;
  std::uint8_t signature[4];
  if (auto read = file.read_at(end.directory_offset, signature); !read) return std::unexpected(read.error());
  if (peek_signature(signature) == format::central_file_header_signature) return 0;
  return end.record_position - claimed_end;
}

// ZIP64 values replace, in this order, those fixed fields that hold 0xffffffff.
static void apply_zip64_extra(std::span<const std::uint8_t> extra_field, CentralEntry& entry) {
  ByteCursor fields(extra_field);
  while (fields.remaining() >= 4) {
    const std::uint16_t id = fields.uint16();
    const std::uint16_t size = fields.uint16();
    ByteCursor data(fields.sub(size));
    if (fields.overrun()) return;
    if (id != format::zip64_extended_information_extra_field) continue;
    if (entry.uncompressed_size == format::zip64_marker_32 && data.remaining() >= 8)
      entry.uncompressed_size = data.uint64();
    if (entry.compressed_size == format::zip64_marker_32 && data.remaining() >= 8)
      entry.compressed_size = data.uint64();
    if (entry.local_header_offset == format::zip64_marker_32 && data.remaining() >= 8)
      entry.local_header_offset = data.uint64();
    return;
  }
}

static std::expected<bool, Error> read_record(SequentialReader& reader, std::vector<CentralEntry>& entries) {
  if (reader.remaining() < format::central_file_header_length) return false;
  auto fixed = reader.take(format::central_file_header_length);
  if (!fixed) return std::unexpected(fixed.error());
  ByteCursor cursor(*fixed);
  if (cursor.uint32() != format::central_file_header_signature) return false;
  CentralEntry entry;
  cursor.uint16();  // version made by
  cursor.uint16();  // version needed to extract
  entry.flags = cursor.uint16();
  entry.method = cursor.uint16();
  cursor.uint16();  // last mod file time
  cursor.uint16();  // last mod file date
  entry.crc32 = cursor.uint32();
  entry.compressed_size = cursor.uint32();
  entry.uncompressed_size = cursor.uint32();
  const std::uint16_t name_length = cursor.uint16();
  const std::uint16_t extra_length = cursor.uint16();
  const std::uint16_t comment_length = cursor.uint16();
  cursor.uint16();  // disk number start
  cursor.uint16();  // internal file attributes
  cursor.uint32();  // external file attributes
  entry.local_header_offset = cursor.uint32();

  auto variable = reader.take(std::size_t{name_length} + extra_length + comment_length);
  if (!variable) return std::unexpected(variable.error());
  if (variable->size() != std::size_t{name_length} + extra_length + comment_length) {
    return std::unexpected(invalid_archive("Invalid central directory"));
  }
  const auto raw_name = variable->first(name_length);
  const auto extra_field = variable->subspan(name_length, extra_length);
  entry.name = decode_entry_name(raw_name, entry.flags, extra_field);
  entry.header_lengths = std::uint32_t{name_length} + extra_length;
  apply_zip64_extra(extra_field, entry);
  entries.push_back(std::move(entry));
  return true;
}

std::expected<CentralDirectory, Error> read_central_directory(const ArchiveFile& file, const DirectoryEnd& end) {
  CentralDirectory directory;
  if (end.entry_count == 0) return directory;
  if (end.directory_offset >= end.record_position) return std::unexpected(invalid_archive("Invalid central directory"));
  auto start = find_archive_start(file, end);
  if (!start) return std::unexpected(start.error());
  directory.archive_start = *start;
  // The directory is read up to the end record rather than over its recorded size, which some
  // writers get wrong. Records are counted, never reserved from the recorded count.
  SequentialReader reader(file, directory.archive_start + end.directory_offset, end.record_position);
  for (;;) {
    auto more = read_record(reader, directory.entries);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
  }
  // Without ZIP64 the count is kept in 16 bits, and archives with more entries than that exist.
  const std::uint64_t found = directory.entries.size();
  const bool count_matches = end.zip64 ? found == end.entry_count : (found & 0xffff) == end.entry_count;
  if (!count_matches) return std::unexpected(invalid_archive("Invalid central directory"));
  return directory;
}

}  // namespace orbelune::zip
