#pragma once
// The one interface behind which each compression library decodes an entry's data.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace orbelune::zip {

struct DecodeStep {
  std::size_t consumed = 0;  // bytes taken from the input
  std::size_t produced = 0;  // bytes written to the output
  bool finished = false;     // the compressed stream has ended
};

class Decompressor {
 public:
  virtual ~Decompressor() = default;

  // Decodes from `in` into `out` as far as both allow; `input_ends` says that `in` holds the
  // last bytes of the compressed data. A damaged stream gives the decoder's text.
  virtual std::expected<DecodeStep, std::string> decode(std::span<const std::uint8_t> in,
                                                        std::span<std::uint8_t> out, bool input_ends) = 0;
};

// What a decoder may know of the entry before it starts.
struct DecodeParameters {
  std::uint16_t flags = 0;
  std::uint64_t uncompressed_size = 0;
};

using DecompressorFactory = std::unique_ptr<Decompressor> (*)(const DecodeParameters&);

// The factory for a compression method; null for a method the reader cannot decode.
DecompressorFactory find_decompressor(std::uint16_t method);

// One factory per library; each lives in its own file.
std::unique_ptr<Decompressor> make_deflate_decompressor(const DecodeParameters&);
std::unique_ptr<Decompressor> make_deflate64_decompressor(const DecodeParameters&);
std::unique_ptr<Decompressor> make_bzip2_decompressor(const DecodeParameters&);
std::unique_ptr<Decompressor> make_lzma_decompressor(const DecodeParameters&);
std::unique_ptr<Decompressor> make_xz_decompressor(const DecodeParameters&);
std::unique_ptr<Decompressor> make_zstd_decompressor(const DecodeParameters&);

}  // namespace orbelune::zip
