// Framing of an answer: which of Content-Length, chunked coding or no body at all it gets.
#include "answer_format.h"

#include <boost/beast/http/status.hpp>

#include <charconv>

#include "http_date.h"

namespace http::detail {

namespace {

enum class Framing { None, Length, Chunked };

// A 64-bit value needs at most 20 decimal or 16 hex digits, so 24 chars always hold it.
void append_number(std::string& out, std::uint64_t value, int base) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  out.append(digits, end);
}

void append_header(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

// 1xx, 204 and 304 answers carry no body, so they get neither Content-Length nor chunked coding.
static bool status_has_body(unsigned status) { return status >= 200 && status != 204 && status != 304; }

static Framing framing_for(const Response& response, const AnswerContext& context) {
  if (!status_has_body(response.status)) return Framing::None;
  // Only HTTP/1.1 clients understand chunked coding: a 40000-byte body goes chunked to a 1.1
  // client but with "Content-Length: 40000" to a 1.0 one.
  if (context.version >= 11 && response.body_size() >= chunked_from_bytes) return Framing::Chunked;
  return Framing::Length;
}

std::string_view reason_phrase(unsigned status) {
  return boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
}

WireAnswer format_answer(const Response& response, const AnswerContext& context) {
  WireAnswer wire;
  std::string& head = wire.head;
  head.reserve(256);
  head.append("HTTP/1.1 ");
  append_number(head, response.status, 10);
  head.append(" ").append(reason_phrase(response.status)).append("\r\n");
  append_header(head, "Server", server_name);
  append_header(head, "Date", current_http_date());
  for (const auto& header : response.headers) append_header(head, header.name, header.value);

  const Framing framing = framing_for(response, context);
  if (framing == Framing::Length) {
    head.append("Content-Length: ");
    append_number(head, response.body_size(), 10);
    head.append("\r\n");
  } else if (framing == Framing::Chunked) {
    append_header(head, "Transfer-Encoding", "chunked");
  }
  // HTTP/1.1 stays open by default, so "keep-alive" is stated only to 1.0 clients, while "close"
  // is stated to both.
  if (!context.keep_alive) {
    append_header(head, "Connection", "close");
  } else if (context.version < 11) {
    append_header(head, "Connection", "keep-alive");
  }
  head.append("\r\n");

  // A HEAD answer keeps the framing headers of the GET answer but sends neither chunk line nor
  // body.
  if (framing == Framing::None || context.head_request) return wire;
  if (framing == Framing::Chunked) {
    // The whole body is known, so it goes out as a single chunk.
    append_number(head, response.body_size(), 16);
    // The size goes in hex: 40000 bytes give "9c40\r\n"; the tail then ends that chunk and adds
    // the last chunk with an empty trailer.
    head.append("\r\n");
    wire.tail = "\r\n0\r\n\r\n";
  }
  // A Content-Length answer with an empty body writes nothing after the head.
  wire.with_body = response.body_size() != 0;
  return wire;
}

}  // namespace http::detail
