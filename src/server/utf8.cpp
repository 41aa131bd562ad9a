// Strict UTF-8 validation by the table of well-formed byte sequences.
#include "server/utf8.h"

namespace orbelune::server {

// The allowed range of the second byte depends on the first; the rest are plain continuations.
static bool valid_sequence_at(std::string_view bytes, std::size_t& index) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const unsigned char lead = byte(index);
  if (lead < 0x80) {
    ++index;
    return true;
  }
  std::size_t length = 0;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // overlong
    if (lead == 0xED) second_high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // overlong
    if (lead == 0xF4) second_high = 0x8F;  // above U+10FFFF
  } else {
    return false;
  }
  if (bytes.size() - index < length) return false;
  if (byte(index + 1) < second_low || byte(index + 1) > second_high) return false;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(index + k) & 0xC0) != 0x80) return false;
  }
  index += length;
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    if (!valid_sequence_at(bytes, index)) return false;
  }
  return true;
}

}  // namespace orbelune::server
