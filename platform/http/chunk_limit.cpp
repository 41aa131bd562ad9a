/*
 * Works out, from where the parser stands, how many bytes to offer it at a chunk line: up to the
 * line's end if found within `limit`, plus `limit` more for the trailer when it is the last
 * chunk's line.
 */
#include "chunk_limit.h"

#include <algorithm>

namespace http::detail {

// "0", "000", with or without extensions: the last chunk, after which comes the trailer.
static bool is_last_chunk_line(std::string_view line) {
  // For example "000;x" has 3 digits, all zeros, so it is the last chunk; "1a" is not, and an
  // empty line has no digits and is not.
  const std::size_t digits = std::min(line.find_first_not_of("0123456789abcdefABCDEF"), line.size());
  return digits != 0 && line.substr(0, digits).find_first_not_of('0') == std::string_view::npos;
}

std::size_t chunk_offer_limit(std::string_view bytes, bool after_data, std::size_t limit) {
  const std::size_t line_start = after_data ? 2 : 0;
  const std::size_t line_limit = line_start + limit;
  const std::size_t line_end = bytes.substr(0, line_limit).find("\r\n", line_start);
  // No CRLF within the limit: offering exactly `line_limit` lets the caller see the parser still
  // wanting more.
  if (line_end == std::string_view::npos) return line_limit;
  const std::size_t after_line = line_end + 2;
  if (!is_last_chunk_line(bytes.substr(line_start, line_end - line_start))) return after_line;
  return after_line + limit;
}

}  // namespace http::detail
