// Entry data: stored bytes copied, compressed bytes decoded, with bounded buffers in every case.
#include "zip/entry_reader.h"

#include <libdeflate.h>

#include <algorithm>

#include "zip/crc32.h"
#include "zip/format.h"

namespace orbelune::zip {
namespace {

// Memory per entry stays within two buffers of this size, whatever the entry's size.
constexpr std::size_t chunk_size = 256 * 1024;

// Small Deflate entries are decoded in one call of libdeflate, which is much faster than
// zlib's streaming inflate; the recorded size bounds the output buffer, and a stream that does
// not decode to exactly that size is refused, so the bound holds for hostile entries too.
constexpr std::uint64_t whole_decode_limit = 1024 * 1024;

// Lets a unique_ptr hand the libdeflate decompressor back to libdeflate_free_decompressor on every
// return path of next_whole.
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// Asks for at least one byte, so an entry of size zero still gets an allocation behind its spans;
// the bytes start uninitialized because each one is written by a file read or a decoder before it
// is used.
std::unique_ptr<std::uint8_t[]> allocate(std::size_t size) {
  return std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(size, 1));
}

Error size_mismatch() { return invalid_archive("Uncompressed size mismatch"); }

}  // namespace

EntryReader::EntryReader(const ArchiveFile& file, const EntryData& data, Prefetched prefetched)
    : m_file(file), m_data(data), m_prefetched(std::move(prefetched)) {}

// Gives the entry's compressed bytes only when the prefetched block covers all of them, else an
// empty span. Example: prefetched offset 100 and length 50, entry offset 120 with 40 compressed
// bytes gives start 20, and only 30 bytes remain, so the span is empty.
std::span<const std::uint8_t> EntryReader::prefetched_data() const {
  const std::uint64_t start = m_data.offset - m_prefetched.offset;
  if (m_data.offset < m_prefetched.offset || start > m_prefetched.length ||
      m_prefetched.length - start < m_data.compressed_size) {
    return {};
  }
  return {m_prefetched.bytes.get() + start, static_cast<std::size_t>(m_data.compressed_size)};
}

EntryReader::~EntryReader() = default;

// An empty span without an error means the entry has ended and its size and CRC-32 were checked.
std::expected<std::span<const std::uint8_t>, Error> EntryReader::next() {
  if (m_error) return std::unexpected(*m_error);
  if (m_done) return std::span<const std::uint8_t>{};
  std::expected<std::span<const std::uint8_t>, Error> piece;
  if (!m_started) {
    piece = start();
  } else {
    switch (m_mode) {
      case Mode::Stored:
        piece = next_stored();
        break;
      case Mode::Whole:
        piece = next_whole();
        break;
      case Mode::Streamed:
        piece = next_streamed();
        break;
    }
  }
  // Errors stick: each later call returns the same error without touching the file or the decoder
  // again.
  if (!piece) m_error = piece.error();
  return piece;
}

std::expected<std::span<const std::uint8_t>, Error> EntryReader::start() {
  m_started = true;
  // Written as a subtraction so that offset plus size cannot overflow.
  if (m_data.offset > m_file.size() || m_file.size() - m_data.offset < m_data.compressed_size) {
    return std::unexpected(invalid_archive("Entry data out of range"));
  }
  if (m_data.method == format::method_stored) {
    m_mode = Mode::Stored;
    // A fully prefetched stored entry is handed out in one piece without a copy. Empty entries
    // skip this branch and reach finish through next_stored.
    if (const auto data = prefetched_data(); data.size() == m_data.compressed_size && !data.empty()) {
      m_compressed_read = m_data.compressed_size;
      return account(data);
    }
    // Example: a 10 KiB stored entry gets a 10 KiB buffer, and a 600 KiB one gets 256 KiB.
    m_output_capacity = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, m_data.compressed_size));
    m_output = allocate(m_output_capacity);
    return next_stored();
  }
  // Only Deflate with both sizes at or under 1 MiB is decoded in one call. Every other method and
  // size goes through the streaming path.
  if (m_data.method == format::method_deflated && m_data.uncompressed_size <= whole_decode_limit &&
      m_data.compressed_size <= whole_decode_limit) {
    m_mode = Mode::Whole;
    return next_whole();
  }
  switch_to_streamed();
  return next_streamed();
}

std::expected<std::span<const std::uint8_t>, Error> EntryReader::next_stored() {
  // Stored bytes are the output itself. A 600 KiB entry comes out as 256, 256 and 88 KiB, and the
  // fourth call reaches finish.
  const std::uint64_t remaining = m_data.compressed_size - m_compressed_read;
  if (remaining == 0) return finish();
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, m_output_capacity));
  const std::span<std::uint8_t> piece(m_output.get(), length);
  if (auto read = m_file.read_at(m_data.offset + m_compressed_read, piece); !read) {
    return std::unexpected(read.error());
  }
  m_compressed_read += length;
  return account(piece);
}

std::expected<std::span<const std::uint8_t>, Error> EntryReader::next_whole() {
  // The single piece was already returned, so this call only runs the final checks.
  if (m_stream_ended) return finish();
  const auto compressed_size = static_cast<std::size_t>(m_data.compressed_size);
  const auto uncompressed_size = static_cast<std::size_t>(m_data.uncompressed_size);
  std::span<const std::uint8_t> input = prefetched_data();
  // Without a prefetched copy of the whole entry, it is read into its own buffer.
  if (input.size() != compressed_size) {
    m_input = allocate(compressed_size);
    if (auto read = m_file.read_at(m_data.offset, {m_input.get(), compressed_size}); !read) {
      return std::unexpected(read.error());
    }
    input = {m_input.get(), compressed_size};
  }
  m_output = allocate(uncompressed_size);
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return std::unexpected(Error{ErrorKind::Decode, "Deflate decoder could not start"});
  std::size_t produced = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      decompressor.get(), input.data(), input.size(), m_output.get(), uncompressed_size, &produced);
  // The data decodes to more than the recorded size, so no retry is needed to know the entry is
  // wrong.
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return std::unexpected(size_mismatch());
  if (result != LIBDEFLATE_SUCCESS) {
    // zlib decodes the same data again, to tell what is wrong with it in its own words.
    switch_to_streamed();
    return next_streamed();
  }
  // Output shorter than recorded is accepted here and refused by finish.
  m_stream_ended = true;
  m_compressed_read = m_data.compressed_size;
  return account({m_output.get(), produced});
}

// Resets the read position to zero, so a fallback from the whole mode rereads the entry from its
// first byte. If no factory exists for the method, m_decompressor stays empty and next_streamed
// reports it as unsupported.
void EntryReader::switch_to_streamed() {
  m_mode = Mode::Streamed;
  m_compressed_read = 0;
  m_input_begin = m_input_end = 0;
  m_input_capacity = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, m_data.compressed_size));
  m_input = allocate(m_input_capacity);
  m_output_capacity = chunk_size;
  m_output = allocate(m_output_capacity);
  if (const auto factory = find_decompressor(m_data.method)) {
    m_decompressor = factory({m_data.flags, m_data.uncompressed_size});
  }
}

// Only called once every buffered byte is consumed, so the buffer is overwritten from its start.
std::expected<void, Error> EntryReader::refill_input() {
  const std::uint64_t remaining = m_data.compressed_size - m_compressed_read;
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, m_input_capacity));
  if (auto read = m_file.read_at(m_data.offset + m_compressed_read, {m_input.get(), length}); !read) {
    return std::unexpected(read.error());
  }
  m_compressed_read += length;
  m_input_begin = 0;
  m_input_end = length;
  return {};
}

std::expected<std::span<const std::uint8_t>, Error> EntryReader::next_streamed() {
  if (m_stream_ended) return finish();
  if (!m_decompressor) return std::unexpected(unsupported_archive("Compression method not supported"));
  for (;;) {
    if (m_input_begin == m_input_end && m_compressed_read < m_data.compressed_size) {
      if (auto refilled = refill_input(); !refilled) return std::unexpected(refilled.error());
    }
    // Tells the decoder that no bytes follow this span.
    const bool input_ends = m_compressed_read == m_data.compressed_size;
    const std::span<const std::uint8_t> input(m_input.get() + m_input_begin, m_input_end - m_input_begin);
    auto step = m_decompressor->decode(input, {m_output.get(), m_output_capacity}, input_ends);
    if (!step) return std::unexpected(Error{ErrorKind::Decode, std::move(step.error())});
    m_input_begin += step->consumed;
    m_stream_ended = step->finished;
    // Each piece is returned as soon as it appears. The output buffer is reused, so the caller
    // must finish with the span before calling next again.
    if (step->produced > 0) return account({m_output.get(), step->produced});
    if (m_stream_ended) return finish();
    // No progress with every byte of the entry offered: the stream was cut short.
    if (step->consumed == 0 && (input_ends || !input.empty())) {
      return std::unexpected(Error{ErrorKind::Decode, "Unexpected end of compressed data"});
    }
  }
}

// Keeps the running byte count and CRC-32 over everything handed out.
std::expected<std::span<const std::uint8_t>, Error> EntryReader::account(std::span<const std::uint8_t> decoded) {
  m_produced += decoded.size();
  // Stop as soon as the data outgrows its recorded size: nothing more than that is ever written.
  if (m_produced > m_data.uncompressed_size) return std::unexpected(size_mismatch());
  m_crc32 = update_crc32(m_crc32, decoded);
  return decoded;
}

// m_done is set only when both checks pass. A failure is stored by next and repeated after that.
std::expected<std::span<const std::uint8_t>, Error> EntryReader::finish() {
  if (m_produced != m_data.uncompressed_size) return std::unexpected(size_mismatch());
  if (m_crc32 != m_data.crc32) return std::unexpected(Error{ErrorKind::InvalidChecksum, {}});
  m_done = true;
  return std::span<const std::uint8_t>{};
}

}  // namespace orbelune::zip
