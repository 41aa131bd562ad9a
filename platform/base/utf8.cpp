#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orbelune::base {
namespace {

struct Scan {
  std::size_t length;  // bytes examined that belong to the sequence (at least 1)
  bool complete;       // true when they form one well-formed sequence
};

// Reads the sequence at `pos` by the table of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). An ill-formed one reports its maximal valid prefix, which is the unit that
// one U+FFFD replaces.
Scan scan_sequence(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
  const std::uint8_t lead = at(0);
  if (lead < 0x80) return {1, true};
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= s.size()) return {i, false};
    const std::uint8_t b = at(i);
    const bool ok = i == 1 ? (b >= low && b <= high) : (b & 0xC0) == 0x80;
    if (!ok) return {i, false};
  }
  return {length, true};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Scan scan = scan_sequence(bytes, pos);
    if (!scan.complete) return false;
    pos += scan.length;
  }
  return true;
}

// Whether the eight bytes at `at` are all ASCII; pages are mostly ASCII, and this skips them fast.
static bool eight_ascii(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

// The same table as scan_sequence, one byte at a time, so that a sequence may end in a later piece.
void Utf8Validator::feed(std::string_view piece) {
  std::size_t pos = 0;
  while (m_valid && pos < piece.size()) {
    if (m_pending == 0 && piece.size() - pos >= 8 && eight_ascii(piece.data() + pos)) {
      pos += 8;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(piece[pos++]);
    if (m_pending > 0) {
      m_valid = byte >= m_low && byte <= m_high;
      --m_pending;
      m_low = 0x80;
      m_high = 0xBF;
      continue;
    }
    if (byte < 0x80) continue;
    if (byte >= 0xC2 && byte <= 0xDF) {
      m_pending = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      m_pending = 2;
      if (byte == 0xE0) m_low = 0xA0;
      if (byte == 0xED) m_high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      m_pending = 3;
      if (byte == 0xF0) m_low = 0x90;
      if (byte == 0xF4) m_high = 0x8F;
    } else {
      m_valid = false;
    }
  }
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Scan scan = scan_sequence(bytes, pos);
    if (scan.complete) {
      out.append(bytes.substr(pos, scan.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += scan.length;
  }
  return out;
}

}  // namespace orbelune::base
