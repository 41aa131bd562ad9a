// The percent-decoder of request paths.
#include "server/decode_percent_escapes.h"

#include <optional>

#include "base/utf8.h"

namespace orbelune {

static std::optional<unsigned> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

std::expected<std::string, DecodeError> decode_percent_escapes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    // Runs without "%" are copied whole: most paths have no escape at all.
    const auto escape = text.find('%', index);
    if (escape == std::string_view::npos || text.size() - escape < 3) {
      decoded.append(text.substr(index));
      break;
    }
    decoded.append(text.substr(index, escape - index));
    index = escape;
    const auto high = hex_value(text[index + 1]);
    const auto low = hex_value(text[index + 2]);
    if (high && low) {
      decoded.push_back(static_cast<char>(*high << 4 | *low));
      index += 3;
      continue;
    }
    // The "%" stays; decoding goes on right after it, or after the first digit when only the
    // second is wrong, so "%%41" gives "%A" and "%4%41" gives "%4A".
    decoded.push_back('%');
    ++index;
    if (high) decoded.push_back(text[index++]);
  }
  if (!base::is_valid_utf8(decoded)) return std::unexpected(DecodeError::NotUtf8);
  return decoded;
}

}  // namespace orbelune
