#pragma once
// Beast's parser, writing straight into the request that is handed over: no field container of
// its own to fill and copy out again for every request.
#include <boost/beast/http/basic_parser.hpp>

#include <cstdint>
#include <string_view>

#include "http/message.h"

namespace http::detail {

class RequestParser : public boost::beast::http::basic_parser<true> {
 public:
  RequestParser() = default;

  // The request so far: complete once the parser is done.
  Request& request() { return m_request; }
  bool is_head_request() const { return m_head_request; }

 private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;

  void on_request_impl(boost::beast::http::verb method, string_view method_string, string_view target, int version,
                       error_code&) override {
    m_head_request = method == boost::beast::http::verb::head;
    m_request.method.assign(method_string);
    m_request.target.assign(target);
    m_request.version = static_cast<unsigned>(version);
  }
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(boost::beast::http::field, string_view name, string_view value, error_code&) override {
    m_request.headers.push_back(Header{std::string(name), std::string(value)});
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>& content_length, error_code&) override {
    // The parser has held the length to the body limit already.
    if (content_length) m_request.body.reserve(static_cast<std::size_t>(*content_length));
  }
  std::size_t on_body_impl(string_view body, error_code&) override {
    m_request.body.append(body);
    return body.size();
  }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code&) override {
    m_request.body.append(body);
    return body.size();
  }
  void on_finish_impl(error_code&) override {}

  Request m_request;
  bool m_head_request = false;
};

}  // namespace http::detail
