#pragma once
// How much of a chunked body the parser may be offered at a chunk line, so that each chunk line
// and the trailer are held to the header limit exactly, each counted from its own first byte.
#include <cstddef>
#include <string_view>

namespace http::detail {

// `bytes` start where the parser stands: at a chunk line, or, `after_data`, at the CRLF that ends
// the previous chunk's data, which the parser reads together with the next line. A line of up to
// `limit` bytes (its CRLF included) is offered whole; after the last chunk's line, so is a trailer
// of up to `limit` bytes (its blank line included), since the parser takes both in one piece. When
// the parser still wants more with all of that offered, the line or the trailer is over the limit.
std::size_t chunk_offer_limit(std::string_view bytes, bool after_data, std::size_t limit);

}  // namespace http::detail
