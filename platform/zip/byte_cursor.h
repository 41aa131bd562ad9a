#pragma once
// A little-endian cursor over a byte span: the fields of a record are read in order.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orbelune::zip {

// Reading past the end gives zeros and marks the cursor as overrun, so a parser reads a whole
// record and checks `overrun()` once instead of testing every field.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::uint16_t uint16() { return static_cast<std::uint16_t>(unsigned_le(2)); }
  std::uint32_t uint32() { return static_cast<std::uint32_t>(unsigned_le(4)); }
  std::uint64_t uint64() { return unsigned_le(8); }
  std::uint8_t uint8() { return static_cast<std::uint8_t>(unsigned_le(1)); }

  // The next `length` bytes as a span of their own; empty and overrun when they are not there.
  std::span<const std::uint8_t> sub(std::size_t length) {
    if (length > m_bytes.size()) {
      m_overrun = true;
      m_bytes = {};
      return {};
    }
    auto head = m_bytes.first(length);
    m_bytes = m_bytes.subspan(length);
    return head;
  }

  std::size_t remaining() const { return m_bytes.size(); }
  bool overrun() const { return m_overrun; }

 private:
  std::uint64_t unsigned_le(std::size_t width) {
    auto bytes = sub(width);
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
  }

  std::span<const std::uint8_t> m_bytes;
  bool m_overrun = false;
};

}  // namespace orbelune::zip
