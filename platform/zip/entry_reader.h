#pragma once
// Reads one entry's data piece by piece, decoded, with its size and CRC-32 checked at the end.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "zip/archive_file.h"
#include "zip/decompressor.h"
#include "zip/error.h"

namespace orbelune::zip {

struct EntryData {
  std::uint64_t offset = 0;  // of the compressed data in the file
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t crc32 = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

// Bytes of the file read ahead of time, from `offset` on.
struct Prefetched {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint64_t offset = 0;
  std::size_t length = 0;
};

class EntryReader {
 public:
  // When `prefetched` holds all the compressed data, the file is not read again.
  EntryReader(const ArchiveFile& file, const EntryData& data, Prefetched prefetched);
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // The next piece of decoded data, valid until the next call; an empty span once the data has
  // ended with the recorded size and CRC-32. The first error is kept and returned again.
  std::expected<std::span<const std::uint8_t>, Error> next();

 private:
  enum class Mode { Stored, Whole, Streamed };

  std::expected<std::span<const std::uint8_t>, Error> start();
  std::expected<std::span<const std::uint8_t>, Error> next_stored();
  std::expected<std::span<const std::uint8_t>, Error> next_whole();
  std::expected<std::span<const std::uint8_t>, Error> next_streamed();
  std::expected<void, Error> refill_input();
  std::expected<std::span<const std::uint8_t>, Error> account(std::span<const std::uint8_t> decoded);
  std::expected<std::span<const std::uint8_t>, Error> finish();
  void switch_to_streamed();
  std::span<const std::uint8_t> prefetched_data() const;

  const ArchiveFile& m_file;
  EntryData m_data;
  Mode m_mode = Mode::Stored;
  bool m_started = false;
  bool m_stream_ended = false;
  bool m_done = false;
  std::optional<Error> m_error;
  Prefetched m_prefetched;

  std::unique_ptr<Decompressor> m_decompressor;
  std::unique_ptr<std::uint8_t[]> m_input;
  std::size_t m_input_capacity = 0;
  std::size_t m_input_begin = 0;
  std::size_t m_input_end = 0;
  std::unique_ptr<std::uint8_t[]> m_output;
  std::size_t m_output_capacity = 0;

  std::uint64_t m_compressed_read = 0;
  std::uint64_t m_produced = 0;
  std::uint32_t m_crc32 = 0;
};

}  // namespace orbelune::zip
