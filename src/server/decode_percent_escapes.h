#pragma once
// Percent-decoding of URL paths: "%" and two hexadecimal digits become that byte; nothing else changes.
#include <expected>
#include <string>
#include <string_view>

namespace orbelune {

enum class DecodeError { NotUtf8 };

// A "%" without two hexadecimal digits behind it stays as it is, and so does "+". Fails when the
// decoded bytes are not valid UTF-8.
std::expected<std::string, DecodeError> decode_percent_escapes(std::string_view text);

}  // namespace orbelune
