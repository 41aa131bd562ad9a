#pragma once
// UTF-8 checks for file contents, request paths and archive names, and for paths that become text.
#include <cstdint>
#include <string>
#include <string_view>

namespace orbelune::base {

bool is_valid_utf8(std::string_view bytes);

// The same check over bytes that come in pieces of any size; a sequence may be split between them.
class Utf8Validator {
 public:
  void feed(std::string_view piece);

  // True when every byte so far was well-formed and no sequence is left unfinished.
  bool valid() const { return m_valid && m_pending == 0; }

 private:
  bool m_valid = true;
  std::uint8_t m_pending = 0;                 // continuation bytes still to come
  std::uint8_t m_low = 0x80, m_high = 0xBF;   // the bounds of the next one
};

// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace orbelune::base
