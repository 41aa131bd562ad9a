// Opens archives and entries: the end record, the central directory, each local header.
#include "zip/archive.h"

#include <algorithm>
#include <cassert>

#include "zip/byte_cursor.h"
#include "zip/decompressor.h"
#include "zip/directory_end.h"
#include "zip/entry_reader.h"
#include "zip/format.h"
#include "zip/safe_path.h"

namespace orbelune::zip {

Archive::Archive(ArchiveFile file, CentralDirectory directory)
    : m_file(std::move(file)), m_directory(std::move(directory)) {}

// m_info points into the archive's directory entries, which is why the archive must outlive the
// entry.
Entry::Entry(const CentralEntry& info, std::unique_ptr<EntryReader> reader)
    : m_info(&info), m_reader(std::move(reader)) {}
// Defaulted here, where EntryReader is a complete type; the header only declares it.
Entry::~Entry() = default;
Entry::Entry(Entry&&) noexcept = default;
Entry& Entry::operator=(Entry&&) noexcept = default;

std::expected<Archive, Error> open_archive(ArchiveFile file) {
  // The end record is found first, then the central directory it points to is read; either error
  // passes through unchanged.
  auto end = find_directory_end(file);
  if (!end) return std::unexpected(end.error());
  auto directory = read_central_directory(file, *end);
  if (!directory) return std::unexpected(directory.error());
  return Archive(std::move(file), std::move(*directory));
}

std::size_t archive_entry_count(const Archive& archive) { return archive.m_directory.entries.size(); }

static bool is_encrypted(const CentralEntry& info) {
  return (info.flags & format::flag_encrypted) || info.method == format::method_aes;
}

static bool is_supported(const CentralEntry& info) {
  // Stored data needs no decompressor; any other method needs a registered one.
  return info.method == format::method_stored || find_decompressor(info.method) != nullptr;
}

// A small entry's data is read together with its local header, in one call: with thousands of
// small files, reads of the archive are a good part of the work.
constexpr std::uint64_t prefetch_limit = 64 * 1024;
constexpr std::uint64_t prefetch_slack = 64;  // local extra fields often differ from the directory's

static std::size_t prefetch_length(const ArchiveFile& file, const CentralEntry& info, std::uint64_t header_offset) {
  // The fixed header, the recorded header lengths, 64 bytes of slack and up to 64 KiB of data.
  // With a fixed part of 30 bytes, header_lengths 40 and 1000 compressed bytes: 30 + 40 + 64 +
  // 1000 = 1134, all read at once.
  const std::uint64_t wanted = format::local_file_header_length + info.header_lengths + prefetch_slack +
                               std::min(info.compressed_size, prefetch_limit);
  // Past the limit only the fixed header is read: 100000 compressed bytes give 30 + 40 + 64 +
  // 65536 > 65536, so 30 bytes.
  const std::uint64_t length = wanted <= prefetch_limit ? wanted : format::local_file_header_length;
  // Clamped to the file's end; the caller has checked that header_offset is within the file, so
  // the subtraction does not wrap.
  return static_cast<std::size_t>(std::min(length, file.size() - header_offset));
}

// The local header repeats the directory's fields; only its signature and the lengths of its
// variable fields are used, to find where the data starts.
static std::expected<std::uint64_t, Error> find_data_offset(const ArchiveFile& file, const CentralEntry& info,
                                                           std::uint64_t header_offset, Prefetched& prefetched) {
  const Error invalid_header = invalid_archive("Invalid local file header");
  // The offset is checked first so that size minus offset cannot wrap.
  if (header_offset > file.size() || file.size() - header_offset < format::local_file_header_length) {
    return std::unexpected(invalid_header);
  }
  prefetched.offset = header_offset;
  prefetched.length = prefetch_length(file, info, header_offset);
  // No zero fill: read_at fills every byte or fails.
  prefetched.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(prefetched.length);
  if (auto read = file.read_at(header_offset, {prefetched.bytes.get(), prefetched.length}); !read) {
    return std::unexpected(read.error());
  }
  // The cursor sees only the fixed part, even when more was prefetched.
  ByteCursor cursor({prefetched.bytes.get(), format::local_file_header_length});
  if (cursor.uint32() != format::local_file_header_signature) return std::unexpected(invalid_header);
  cursor.sub(22);  // version, flags, method, time, date, CRC-32, sizes
  const std::uint16_t name_length = cursor.uint16();
  const std::uint16_t extra_length = cursor.uint16();
  // The local name and extra lengths are used, not the directory's, since the two may differ.
  return header_offset + format::local_file_header_length + name_length + extra_length;
}

EntryRecord archive_entry_record(const Archive& archive, std::size_t index) {
  assert(index < archive.m_directory.entries.size() && "entry index out of range");
  const CentralEntry& info = archive.m_directory.entries[index];
  // One flag covers both reasons archive_entry_at would refuse the entry.
  return {info.name, info.uncompressed_size, is_encrypted(info) || !is_supported(info)};
}

std::expected<Entry, Error> archive_entry_at(const Archive& archive, std::size_t index) {
  assert(index < archive.m_directory.entries.size() && "entry index out of range");
  const CentralEntry& info = archive.m_directory.entries[index];
  // Checked before the method, so an encrypted entry reports a password even when its method is
  // unsupported too.
  if (is_encrypted(info)) return std::unexpected(unsupported_archive("Password required to decrypt file"));
  if (!is_supported(info)) return std::unexpected(unsupported_archive("Compression method not supported"));
  // A ZIP64 offset can be anything; one that points past the file must not wrap around into it.
  const std::uint64_t archive_start = archive.m_directory.archive_start;
  // With a file of 1000 bytes and archive_start 100, an offset of 950 exceeds 900 and is refused
  // before 100 + 950 is formed.
  if (info.local_header_offset > archive.m_file.size() - archive_start) {
    return std::unexpected(invalid_archive("Invalid local file header"));
  }
  Prefetched prefetched;
  auto data_offset = find_data_offset(archive.m_file, info, archive_start + info.local_header_offset, prefetched);
  if (!data_offset) return std::unexpected(data_offset.error());
  const EntryData data{*data_offset, info.compressed_size, info.uncompressed_size,
                       info.crc32,   info.method,          info.flags};
  // The prefetched bytes move into the reader along with the data's offset, sizes, CRC-32, method
  // and flags.
  return Entry(info, std::make_unique<EntryReader>(archive.m_file, data, std::move(prefetched)));
}

const std::string& entry_name(const Entry& entry) { return entry.m_info->name; }

std::optional<std::filesystem::path> entry_safe_path(const Entry& entry) {
  return safe_relative_path(entry_name(entry));
}

bool entry_is_folder(const Entry& entry) { return names_folder(entry_name(entry)); }

std::expected<std::span<const std::uint8_t>, Error> read_entry_chunk(Entry& entry) { return entry.m_reader->next(); }

std::expected<void, Error> read_whole_entry(Entry& entry, std::vector<std::uint8_t>& out) {
  for (;;) {
    auto piece = read_entry_chunk(entry);
    if (!piece) return std::unexpected(piece.error());
    // An empty piece means all data came and passed its checks; on an error, the pieces already
    // appended stay in `out`.
    if (piece->empty()) return {};
    out.insert(out.end(), piece->begin(), piece->end());
  }
}

}  // namespace orbelune::zip
