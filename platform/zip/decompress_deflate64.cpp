// Deflate64 (method 9) through the reader's own decoder.
#include "zip/decompressor.h"
#include "zip/deflate64.h"

namespace orbelune::zip {
namespace {

// Adapts Deflate64Decoder's step to the common DecodeStep; `input_ends` is not passed, as the
// decoder finds the end from the final block.
class Deflate64Decompressor final : public Decompressor {
 public:
  std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                                bool) override {
    auto step = m_decoder.decode(in, out);
    if (!step) return std::unexpected(std::move(step.error()));
    // Errors keep the decoder's own text.
    return DecodeStep{step->consumed, step->produced, step->finished};
  }

 private:
  Deflate64Decoder m_decoder;
};

}  // namespace

std::unique_ptr<Decompressor> make_deflate64_decompressor(const DecodeParameters&) {
  return std::make_unique<Deflate64Decompressor>();
}

}  // namespace orbelune::zip
