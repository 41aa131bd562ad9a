// bzip2 (method 12) through libbz2.
#include <bzlib.h>

#include <climits>

#include "zip/decompressor.h"

namespace orbelune::zip {
namespace {

// Wraps one libbz2 decompression stream; a failed start is reported by the first decode rather
// than by the constructor.
class Bzip2Decompressor final : public Decompressor {
 public:
  // Verbosity 0, and 0 to select libbz2's normal rather than reduced-memory algorithm.
  Bzip2Decompressor() { m_initialised = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK; }
  ~Bzip2Decompressor() override {
    // Ends the stream only if it was started.
    if (m_initialised) BZ2_bzDecompressEnd(&m_stream);
  }
  Bzip2Decompressor(const Bzip2Decompressor&) = delete;
  Bzip2Decompressor& operator=(const Bzip2Decompressor&) = delete;

  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool) override {
    if (!m_initialised) return std::unexpected(std::string("bzip2 decoder could not start"));
    // libbz2's input field is a non-const char pointer, hence the casts.
    m_stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    // Counts are unsigned int; larger spans are decoded over several calls, the rest being
    // reported as not consumed.
    m_stream.avail_in = static_cast<unsigned>(std::min<std::size_t>(in.size(), UINT_MAX));
    m_stream.next_out = reinterpret_cast<char*>(out.data());
    m_stream.avail_out = static_cast<unsigned>(std::min<std::size_t>(out.size(), UINT_MAX));
    const unsigned in_before = m_stream.avail_in;
    const unsigned out_before = m_stream.avail_out;
    const int status = BZ2_bzDecompress(&m_stream);
    // Bytes consumed and produced are the drops in the remaining counts; `input_ends` is not used.
    DecodeStep step{in_before - m_stream.avail_in, out_before - m_stream.avail_out, status == BZ_STREAM_END};
    if (status == BZ_OK || status == BZ_STREAM_END) return step;
    return std::unexpected(std::string("Corrupt bzip2 data: ") + error_name(status));
  }

 private:
  // Short text for the libbz2 status codes this reader names; others become "stream error".
  static const char* error_name(int status) {
    switch (status) {
      case BZ_DATA_ERROR:
        return "data error";
      case BZ_DATA_ERROR_MAGIC:
        return "bad signature";
      case BZ_MEM_ERROR:
        return "out of memory";
      default:
        return "stream error";
    }
  }

  bz_stream m_stream{};
  bool m_initialised = false;
};

}  // namespace

std::unique_ptr<Decompressor> make_bzip2_decompressor(const DecodeParameters&) {
  return std::make_unique<Bzip2Decompressor>();
}

}  // namespace orbelune::zip
