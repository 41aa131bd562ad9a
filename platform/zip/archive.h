#pragma once
// The ZIP archive reader: open an archive, visit its entries by index, read their data.
//
// Entries are read without a password. An entry's data is decoded (stored, Deflate, Deflate64,
// bzip2, LZMA, Zstandard, xz) and checked against its recorded size and CRC-32. A damaged or
// truncated archive gives an error value; nothing is read outside the file.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zip/archive_file.h"
#include "zip/central_directory.h"
#include "zip/error.h"

namespace orbelune::zip {

class EntryReader;
class Entry;
struct EntryRecord;

class Archive {
 public:
  Archive(ArchiveFile file, CentralDirectory directory);

 private:
  friend std::size_t archive_entry_count(const Archive&);
  friend class Entry;
  friend std::expected<Entry, Error> archive_entry_at(const Archive&, std::size_t);
  friend EntryRecord archive_entry_record(const Archive&, std::size_t);

  ArchiveFile m_file;
  CentralDirectory m_directory;
};

// One entry, ready to be read. It refers to its archive, which must outlive it.
class Entry {
 public:
  Entry(const CentralEntry& info, std::unique_ptr<EntryReader> reader);
  ~Entry();
  Entry(Entry&&) noexcept;
  Entry& operator=(Entry&&) noexcept;

 private:
  friend const std::string& entry_name(const Entry&);
  friend bool entry_is_folder(const Entry&);
  friend std::expected<std::span<const std::uint8_t>, Error> read_entry_chunk(Entry&);

  const CentralEntry* m_info;
  std::unique_ptr<EntryReader> m_reader;
};

// Reads the central directory of the open file. Errors: "Could not find EOCD" for a file without
// an end record, "Invalid central directory" and the like for damaged records, i/o errors.
std::expected<Archive, Error> open_archive(ArchiveFile file);

// The number of entries of the central directory, folder entries included.
std::size_t archive_entry_count(const Archive& archive);

// What the central directory records of an entry, known without opening it.
struct EntryRecord {
  std::string_view name;  // decoded, UTF-8; valid as long as the archive
  std::uint64_t uncompressed_size = 0;  // the most data the entry can give: reading stops past it
  bool refused = false;  // encrypted or of an unsupported method: archive_entry_at fails for it
};

// The record of the entry at `index` (from 0, in the directory's order).
EntryRecord archive_entry_record(const Archive& archive, std::size_t index);

// The entry at `index` (from 0, in the directory's order) with its local header checked.
// Errors: "Password required to decrypt file" for an encrypted entry, "Compression method not
// supported", "Invalid local file header", i/o errors.
std::expected<Entry, Error> archive_entry_at(const Archive& archive, std::size_t index);

// The decoded name, UTF-8.
const std::string& entry_name(const Entry& entry);

// The name as a relative path that stays inside a folder, or nothing when it would not.
std::optional<std::filesystem::path> entry_safe_path(const Entry& entry);

// Whether the name ends in "/" or "\".
bool entry_is_folder(const Entry& entry);

// The next piece of the decoded data, valid until the next call, at most 256 KiB for a large
// entry; an empty span once all the data has come and its size and CRC-32 matched. Errors: the
// decoder's text, "Invalid checksum", "Uncompressed size mismatch", i/o errors.
std::expected<std::span<const std::uint8_t>, Error> read_entry_chunk(Entry& entry);

// Appends the whole decoded data to `out`, with the same checks and errors.
std::expected<void, Error> read_whole_entry(Entry& entry, std::vector<std::uint8_t>& out);

}  // namespace orbelune::zip
