#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orbelune::base {
namespace {

struct Scan {
  std::size_t length;  // bytes examined that belong to the sequence (at least 1)
  bool complete;       // true when they form one well-formed sequence
};

// What a lead byte from 0x80 on starts, by the table of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF): how many continuation bytes follow, and the bounds of the
// first of them. Nothing when it starts no sequence.
struct Lead {
  std::size_t continuations;
  std::uint8_t low, high;
};

std::optional<Lead> lead_of(std::uint8_t lead) {
  Lead rule{0, 0x80, 0xBF};
  if (lead >= 0xC2 && lead <= 0xDF) {
    rule.continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    rule.continuations = 2;
    if (lead == 0xE0) rule.low = 0xA0;
    if (lead == 0xED) rule.high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    rule.continuations = 3;
    if (lead == 0xF0) rule.low = 0x90;
    if (lead == 0xF4) rule.high = 0x8F;
  } else {
    return std::nullopt;
  }
  return rule;
}

// Reads the sequence at `pos`. An ill-formed one reports its maximal valid prefix, which is the
// unit that one U+FFFD replaces.
Scan scan_sequence(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
  const std::uint8_t first = at(0);
  if (first < 0x80) return {1, true};
  const auto lead = lead_of(first);
  if (!lead) return {1, false};
  const std::size_t length = lead->continuations + 1;
  const std::uint8_t low = lead->low, high = lead->high;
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

// The same table, one byte at a time, so that a sequence may end in a later piece.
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
    const auto lead = lead_of(byte);
    if (!lead) {
      m_valid = false;
      continue;
    }
    m_pending = static_cast<std::uint8_t>(lead->continuations);
    m_low = lead->low;
    m_high = lead->high;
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
