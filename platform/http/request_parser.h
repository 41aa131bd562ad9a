#pragma once
// Beast's parser, writing straight into the request that is handed over: no field container of
// its own to fill and copy out again for every request. Bodies are read and dropped as they come,
// since no answer depends on them, and trailer fields are dropped too: a trailer must not stand in
// for a header field (RFC 9110, section 6.5.1).
#include <boost/beast/http/basic_parser.hpp>

#include <cstdint>
#include <string_view>

#include "http/message.h"

namespace http::detail {

class RequestParser : public boost::beast::http::basic_parser<true> {
 public:
  explicit RequestParser(std::size_t field_limit) : m_field_limit(field_limit) {}

  // The request so far: complete once the parser is done.
  Request& request() { return m_request; }
  bool is_head_request() const { return m_head_request; }
  bool start_line_done() const { return m_start_line_done; }
  // In a chunked body: whether the parser stands at a chunk line (the last one's trailer
  // included), not inside a chunk's data.
  bool at_chunk_line() const { return m_chunk_left == 0; }
  // Whether that line comes after a chunk's data, whose ending CRLF the parser reads with it.
  bool after_chunk_data() const { return m_chunk_data_seen; }

 private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;

  void on_request_impl(boost::beast::http::verb method, string_view method_string, string_view target, int version,
                       error_code&) override {
    m_head_request = method == boost::beast::http::verb::head;
    m_start_line_done = true;
    m_request.method.assign(method_string);
    m_request.target.assign(target);
    m_request.version = static_cast<unsigned>(version);
  }
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(boost::beast::http::field, string_view name, string_view value, error_code& error) override {
    if (is_header_done()) return;  // a trailer field
    // Each field costs far more held than on the wire, so their number is held too.
    if (m_request.headers.size() == m_field_limit) {
      error = boost::beast::http::error::header_limit;
      return;
    }
    m_request.headers.push_back(Header{std::string(name), std::string(value)});
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view body, error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t size, string_view, error_code&) override {
    m_chunk_left = size;
    if (size != 0) m_chunk_data_seen = true;
  }
  std::size_t on_chunk_body_impl(std::uint64_t remaining, string_view body, error_code&) override {
    m_chunk_left = remaining - body.size();
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  Request m_request;
  std::size_t m_field_limit;
  bool m_head_request = false;
  bool m_start_line_done = false;
  std::uint64_t m_chunk_left = 0;
  bool m_chunk_data_seen = false;
};

}  // namespace http::detail
