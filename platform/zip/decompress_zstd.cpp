// Zstandard (method 93) through libzstd's streaming decoder.
#include <zstd.h>

#include "zip/decompressor.h"

namespace orbelune::zip {
namespace {

struct DCtxDeleter {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

class ZstdDecompressor final : public Decompressor {
 public:
  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool input_ends) override {
    if (!m_context) return std::unexpected(std::string("Zstandard decoder could not start"));
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    const std::size_t result = ZSTD_decompressStream(m_context.get(), &output, &input);
    if (ZSTD_isError(result)) return std::unexpected(std::string("Corrupt Zstandard data: ") + ZSTD_getErrorName(result));
    // A result of zero means a frame has ended and been flushed; another frame may follow it.
    const bool finished = result == 0 && input_ends && input.pos == input.size;
    return DecodeStep{input.pos, output.pos, finished};
  }

 private:
  std::unique_ptr<ZSTD_DCtx, DCtxDeleter> m_context{ZSTD_createDCtx()};
};

}  // namespace

std::unique_ptr<Decompressor> make_zstd_decompressor(const DecodeParameters&) {
  return std::make_unique<ZstdDecompressor>();
}

}  // namespace orbelune::zip
