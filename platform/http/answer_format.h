#pragma once
// Turns an answer into the bytes that go on the wire: status line, the server's own headers, the
// answer's headers, the framing, and the body.
#include <string>
#include <string_view>

#include "http/message.h"

namespace http::detail {

// What the answer depends on in the request it answers.
struct AnswerContext {
  unsigned version = 11;
  bool head_request = false;
  bool keep_alive = true;
};

// Bodies from this size on go out chunked to HTTP/1.1 clients.
inline constexpr std::size_t chunked_from_bytes = 32768;

inline constexpr std::string_view server_name = "Orbelune-Viewer";

// What goes around the body on the wire. The body itself, the answer's string or file, follows
// `head` only when `with_body` is set.
struct WireAnswer {
  std::string head;  // through the blank line, and the chunk-size line when chunked
  bool with_body = false;
  std::string_view tail;  // the end of a chunked body
};

WireAnswer format_answer(const Response& response, const AnswerContext& context);

// The standard reason phrase of a status.
std::string_view reason_phrase(unsigned status);

}  // namespace http::detail
