// Deflate (method 8) through zlib's raw inflate, one bounded buffer at a time.
#include <zlib.h>

#include <climits>

#include "zip/decompressor.h"

namespace orbelune::zip {
namespace {

// Wraps one zlib inflate stream for raw Deflate data; a failed start is reported by the first
// decode.
class DeflateDecompressor final : public Decompressor {
 public:
  DeflateDecompressor() {
    // Negative window bits: raw Deflate data, no zlib header or trailer.
    m_initialised = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
  }
  ~DeflateDecompressor() override {
    if (m_initialised) inflateEnd(&m_stream);
  }
  DeflateDecompressor(const DeflateDecompressor&) = delete;
  DeflateDecompressor& operator=(const DeflateDecompressor&) = delete;

  // `input_ends` is not used; zlib finds the end from the final block.
  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool) override {
    if (!m_initialised) return std::unexpected(std::string("Deflate decoder could not start"));
    m_stream.next_in = const_cast<Bytef*>(in.data());
    // zlib counts are uInt; larger spans are decoded over several calls, the rest reported as not
    // consumed.
    m_stream.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT_MAX));
    m_stream.next_out = out.data();
    m_stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
    const uInt in_before = m_stream.avail_in;
    const uInt out_before = m_stream.avail_out;
    // Z_NO_FLUSH lets inflate buffer internally and write output as it sees fit.
    const int status = inflate(&m_stream, Z_NO_FLUSH);
    DecodeStep step{in_before - m_stream.avail_in, out_before - m_stream.avail_out, status == Z_STREAM_END};
    // Z_BUF_ERROR only means no progress was possible; the caller sees zero counts in the step.
    if (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) return step;
    // zlib may leave msg null, hence the fallback text.
    return std::unexpected(std::string("Corrupt Deflate data: ") + (m_stream.msg ? m_stream.msg : "stream error"));
  }

 private:
  z_stream m_stream{};
  bool m_initialised = false;
};

}  // namespace

std::unique_ptr<Decompressor> make_deflate_decompressor(const DecodeParameters&) {
  return std::make_unique<DeflateDecompressor>();
}

}  // namespace orbelune::zip
