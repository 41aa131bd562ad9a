/*
 * Builds ZIP archives in memory with every entry stored uncompressed, and adds helpers to write
 * and read whole files and a temporary folder that removes itself. For each entry, stored_zip
 * appends a local header and the entry's data to out. At the same time it builds the matching
 * central directory record in a separate string. At the end it appends that directory, then an end
 * record that gives the directory's size and offset. Every multi-byte field goes through put16 and
 * put32, which write the least significant byte first, as the ZIP format requires.
 */
#pragma once
// Writes small stored (uncompressed) ZIP archives for tests that need a package of a given shape.
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace orbelune::testing {

struct ZipEntry {
  std::string name;
  std::string data;
};

// Least significant byte first; put32 writes its low half and then its high half this way.
inline void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Names are stored with the UTF-8 flag set.
inline std::string stored_zip(const std::vector<ZipEntry>& entries) {
  std::string out, directory;
  for (const auto& entry : entries) {
    // CRC-32 of the data from zlib, started from 0. Sizes and offsets are cast to 32 bits, so each
    // entry and the archive must stay under 4 GiB.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    // The local header's position, which the central directory record points back to.
    const auto offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0x0800);
    // Compression method 0 (stored), then a zeroed time and date.
    put16(out, 0);
    put32(out, 0);
    put32(out, crc);
    put32(out, size);
    // Compressed and uncompressed sizes are equal because the data is stored as is.
    put32(out, size);
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    out += entry.data;

    put32(directory, 0x02014b50);
    // Version made by and version needed, then the same flags, method, time, CRC and sizes as the
    // local header.
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0x0800);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<std::uint16_t>(entry.name.size()));
    put16(directory, 0);
    // Extra-field and comment lengths, disk number, internal and external attributes, all zero.
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory += entry.name;
  }
  // The central directory begins right after the last entry's data.
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  // Both disk numbers are zero, followed by the entry count on this disk and in total.
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  // The archive comment length is zero.
  put16(out, 0);
  return out;
}

// Creates any missing parent folders and replaces an existing file.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder below the system's temporary directory, removed with the object.
class TempFolder {
 public:
  // mkdtemp fills in the XXXXXX in place, so each object gets a folder of its own.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelune-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace orbelune::testing
