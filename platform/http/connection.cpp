// Reading one connection's requests and handing them over in their order.
#include "connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <algorithm>
#include <array>

#include "server_core.h"
#include "answer_write.h"

namespace http::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

// The interim answer that lets a client waiting on "Expect: 100-continue" send its body.
static constexpr std::string_view continue_answer = "HTTP/1.1 100 Continue\r\n\r\n";

// How long a closing connection waits for the client to stop sending, so that unread bytes do not
// reset the connection before the client has read its answer.
static constexpr std::chrono::seconds linger_time{1};

Connection::Connection(ServerCore& core, Socket socket) : m_core(core), m_socket(std::move(socket)) {}

Connection::~Connection() = default;

void Connection::start() {
  asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] { self->read_next(); });
}

void Connection::set_deadline(std::chrono::steady_clock::duration from_now) {
  m_deadline = std::chrono::steady_clock::now() + from_now;
}

void Connection::enforce_deadline(std::chrono::steady_clock::time_point now) {
  if (!m_deadline || *m_deadline >= now) return;
  clear_deadline();
  boost::system::error_code ignored;
  m_socket.cancel(ignored);
}

std::optional<std::chrono::steady_clock::time_point> Connection::idle_since() const {
  if (m_state != State::Reading || m_buffer.size() != 0) return std::nullopt;
  // Bytes the kernel holds for us are a request under way.
  boost::system::error_code error;
  if (m_socket.available(error) != 0 || error) return std::nullopt;
  return m_reading_since;
}

void Connection::evict() {
  m_state = State::Closing;
  clear_deadline();
  boost::system::error_code ignored;
  m_socket.shutdown(Socket::shutdown_both, ignored);
  m_socket.close(ignored);
}

void Connection::read_next() {
  m_state = State::Reading;
  m_reading_since = std::chrono::steady_clock::now();
  m_parser.emplace();
  m_parser->header_limit(static_cast<std::uint32_t>(m_core.limits().header_bytes));
  m_parser->body_limit(m_core.limits().body_bytes);
  set_deadline(m_core.limits().read_timeout);
  bhttp::async_read_header(m_socket, m_buffer, *m_parser,
                           [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                             self->on_header(error);
                           });
}

static bool is_named(const Header& header, std::string_view name) { return beast::iequals(header.name, name); }

// "close" or "upgrade" ends the connection; HTTP/1.0 stays open only when asked with "keep-alive".
static bool wants_keep_alive(const Request& request) {
  bool closing = false;
  bool keep_alive_asked = false;
  for (const auto& header : request.headers) {
    if (!is_named(header, "Connection")) continue;
    for (const auto& token : bhttp::token_list(header.value)) {
      if (beast::iequals(token, "close") || beast::iequals(token, "upgrade")) closing = true;
      if (beast::iequals(token, "keep-alive")) keep_alive_asked = true;
    }
  }
  if (closing) return false;
  return request.version >= 11 || keep_alive_asked;
}

void Connection::on_header(const boost::system::error_code& error) {
  if (error) return on_read_error(error);
  const Request& request = m_parser->request();
  // Two names for the host leave it open which one the request is for.
  if (std::ranges::count_if(request.headers, [](const Header& h) { return is_named(h, "Host"); }) > 1) {
    return refuse(400, "Bad request");
  }
  const auto expect = find_header(request, "Expect");
  if (expect) {
    if (!beast::iequals(*expect, "100-continue")) return refuse(417, "Expectation not supported");
    // HTTP/1.0 clients do not know the interim answer; they send the body anyway.
    if (request.version == 11 && !m_parser->is_done()) {
      set_deadline(m_core.limits().write_timeout);
      return asio::async_write(m_socket, asio::buffer(continue_answer),
                               [self = shared_from_this()](const boost::system::error_code& written, std::size_t) {
                                 if (written) return self->close();
                                 self->read_body();
                               });
    }
  }
  if (m_parser->is_done()) return deliver();
  read_body();
}

void Connection::read_body() {
  set_deadline(m_core.limits().read_timeout);
  bhttp::async_read(m_socket, m_buffer, *m_parser,
                    [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                      self->on_body(error);
                    });
}

void Connection::on_body(const boost::system::error_code& error) {
  if (error) return on_read_error(error);
  deliver();
}

// The parser refuses every version but 1.0 and 1.1 with the same error as a mangled one; a
// well-formed "HTTP/d.d" at the end of the request line is a version this server does not speak.
static bool names_unsupported_version(std::string_view received) {
  const auto line_end = received.find("\r\n");
  if (line_end == std::string_view::npos) return false;
  const std::string_view line = received.substr(0, line_end);
  const auto space = line.rfind(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view version = line.substr(space + 1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return version.size() == 8 && version.starts_with("HTTP/") && digit(version[5]) && version[6] == '.' &&
         digit(version[7]);
}

void Connection::on_read_error(const boost::system::error_code& error) {
  if (m_state == State::Closing) return;  // evicted
  if (error == bhttp::error::bad_version) {
    const auto data = m_buffer.cdata();
    if (names_unsupported_version({static_cast<const char*>(data.data()), data.size()})) {
      return refuse(505, "This server only supports HTTP versions 1.0 and 1.1");
    }
  }
  if (error == bhttp::error::body_limit) return refuse(413, "Request body too large");
  if (error == bhttp::error::header_limit) return refuse(431, "Request header fields too large");
  // The client went away, between requests or in the middle of one, or kept silent too long.
  const bool malformed = error.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
                         error != bhttp::error::end_of_stream && error != bhttp::error::partial_message;
  if (malformed) return refuse(400, "Bad request");
  close();
}

void Connection::deliver() {
  clear_deadline();
  m_state = State::Answering;
  Request request = std::move(m_parser->request());
  m_context = AnswerContext{request.version, m_parser->is_head_request(), wants_keep_alive(request)};
  m_parser.reset();
  request.connection = shared_from_this();
  // Nothing of this connection may be touched after this: the answering thread owns it now.
  m_core.enqueue(std::move(request));
}

std::expected<void, std::string> Connection::answer(const Response& response) {
  // No operation of this connection is pending, so the answer goes straight on its socket.
  const WireAnswer wire = format_answer(response, m_context);
  auto written = write_answer(m_socket.native_handle(), wire, response, m_core.limits().write_timeout);
  if (written && m_context.keep_alive) {
    read_next();
  } else {
    close();
  }
  return written;
}

void Connection::refuse(unsigned status, std::string_view text) {
  m_state = State::Closing;
  const unsigned version = m_parser && m_parser->is_header_done() ? m_parser->request().version : 11;
  Response response = text_response(std::string(text));
  response.status = status;
  const WireAnswer wire = format_answer(response, AnswerContext{version, false, false});
  m_refusal = wire.head;
  m_refusal.append(response.body).append(wire.tail);
  set_deadline(m_core.limits().write_timeout);
  asio::async_write(m_socket, asio::buffer(m_refusal),
                    [self = shared_from_this()](const boost::system::error_code&, std::size_t) { self->close(); });
}

void Connection::close() {
  m_state = State::Closing;
  boost::system::error_code ignored;
  m_socket.shutdown(Socket::shutdown_send, ignored);
  // One deadline for the whole drain, however many reads it takes.
  set_deadline(linger_time);
  drain_until_closed();
}

void Connection::drain_until_closed() {
  m_buffer.clear();
  m_socket.async_read_some(m_buffer.prepare(4096),
                           [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                             if (!error) return self->drain_until_closed();
                             self->clear_deadline();
                             boost::system::error_code ignored;
                             self->m_socket.close(ignored);
                           });
}

}  // namespace http::detail
