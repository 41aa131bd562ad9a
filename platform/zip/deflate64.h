#pragma once
// Streaming decoder for Deflate64 (ZIP method 9): Deflate with a 64 KiB window,
// length code 285 carrying 16 extra bits, and distance codes 30 and 31.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace orbelune::zip {

class Deflate64Decoder {
 public:
  Deflate64Decoder();
  ~Deflate64Decoder();
  Deflate64Decoder(Deflate64Decoder&&) noexcept;
  Deflate64Decoder& operator=(Deflate64Decoder&&) noexcept;

  struct Step {
    std::size_t consumed = 0;  // bytes taken from the input
    std::size_t produced = 0;  // bytes written to the output
    bool finished = false;     // the final block has ended
  };

  // Decodes as much of `in` into `out` as fits. Call again with the rest of the input and fresh
  // output space until `finished`. A damaged stream gives an error text.
  std::expected<Step, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace orbelune::zip
