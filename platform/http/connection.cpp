// Reading one connection's requests and handing them over in their order.
#include "connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <algorithm>
#include <array>
#include <utility>

#include "answer_write.h"
#include "chunk_limit.h"
#include "server_core.h"

namespace http::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

// The interim answer that lets a client waiting on "Expect: 100-continue" send its body.
static constexpr std::string_view continue_answer = "HTTP/1.1 100 Continue\r\n\r\n";

// How long a closing connection waits for the client to stop sending, so that unread bytes do not
// reset the connection before the client has read its answer.
static constexpr std::chrono::seconds linger_time{1};

// Bytes asked of the socket in one read. With twice the header limit on top, this bounds the
// buffer: it never has to hold more than one incomplete header, or the last chunk's line with an
// incomplete trailer (the parser takes them in one piece).
static constexpr std::size_t read_chunk_bytes = 16 * 1024;

// The end of a chunked body from any chunk line on is at least "0\r\n\r\n". Beast 1.81 asserts
// that it has that much in front of it once it has seen the last chunk's line (a Debug build ends
// there when the rest comes in pieces), so a chunked body is never offered to it in less.
static constexpr std::size_t chunk_end_bytes = 5;

Connection::Connection(ServerCore& core, Socket socket)
    : m_core(core), m_socket(std::move(socket)), m_buffer(2 * core.limits().header_bytes + read_chunk_bytes) {}

Connection::~Connection() = default;

void Connection::start() {
  asio::dispatch(m_socket.get_executor(), [self = shared_from_this()] { self->read_next(); });
}

void Connection::set_deadline(std::chrono::steady_clock::duration from_now) {
  m_deadline = m_core.loop_now() + from_now;
}

bool Connection::deadline_passed() const { return m_deadline && *m_deadline < m_core.loop_now(); }

void Connection::enforce_deadline(std::chrono::steady_clock::time_point now) {
  if (!m_deadline || *m_deadline >= now) return;
  boost::system::error_code ignored;
  m_socket.cancel(ignored);
}

std::optional<std::chrono::steady_clock::time_point> Connection::idle_since() const {
  if (m_state != State::Reading || (m_parser && m_parser->got_some()) || m_buffer.size() != 0) return std::nullopt;
  // Bytes the kernel holds for us are a request under way.
  boost::system::error_code error;
  if (m_socket.available(error) != 0 || error) return std::nullopt;
  return m_reading_since;
}

void Connection::evict() {
  m_evicting = true;
  boost::system::error_code ignored;
  m_socket.cancel(ignored);
}

void Connection::abandon() {
  m_state = State::Closing;
  clear_deadline();
  boost::system::error_code ignored;
  m_socket.shutdown(Socket::shutdown_both, ignored);
  m_socket.close(ignored);
}

void Connection::read_next() {
  m_state = State::Reading;
  m_reading_since = m_core.loop_now();
  const Limits& limits = m_core.limits();
  m_parser.emplace(limits.header_fields);
  m_parser->header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  m_parser->body_limit(limits.body_bytes);
  // The header is checked before any of the body is parsed.
  m_parser->eager(false);
  m_wanted_bytes = 1;
  m_header_bytes_taken = 0;
  m_header_scanned = 0;
  m_header_checked = false;
  set_deadline(limits.read_timeout);
  parse();
}

void Connection::parse() {
  const std::size_t header_limit = m_core.limits().header_bytes;
  while (m_buffer.size() >= m_wanted_bytes) {
    const bool in_header = !m_parser->is_header_done();
    const bool at_chunk_line = !in_header && m_parser->chunked() && m_parser->at_chunk_line();
    const auto data = m_buffer.data();
    const std::string_view bytes(static_cast<const char*>(data.data()), data.size());
    // The parser counts its limit from the start of each call, not of the header; offering no more
    // than what is left of the limit makes it exact however the header arrives. A chunk line and a
    // trailer are held to the same limit, each offered from where the parser stands.
    std::size_t most = bytes.size();
    if (in_header) {
      most = header_limit - m_header_bytes_taken;
    } else if (at_chunk_line) {
      most = chunk_offer_limit(bytes, m_parser->after_chunk_data(), header_limit);
    }
    const std::size_t offered = std::min(bytes.size(), most);
    boost::system::error_code error;
    const std::size_t taken = m_parser->put(asio::const_buffer(bytes.data(), offered), error);
    m_buffer.consume(taken);
    if (error == bhttp::error::need_more) {
      if (in_header) {
        m_header_bytes_taken += taken;
        if (m_header_bytes_taken + m_buffer.size() >= header_limit) {
          return refuse(431, "Request header fields too large");
        }
        if (blank_line_offered(taken, offered - taken)) return refuse(400, "Bad request");
      } else if (at_chunk_line && offered == most) {
        return refuse(431, "Request header fields too large");
      }
      m_wanted_bytes = m_buffer.size() + 1;
      if (!in_header && m_parser->chunked()) m_wanted_bytes = std::max(m_wanted_bytes, chunk_end_bytes);
      break;
    }
    if (error) return on_read_error(error);
    m_wanted_bytes = 1;
    if (!m_header_checked && m_parser->is_header_done()) {
      m_header_checked = true;
      if (!check_header()) return;
      // A chunked body is parsed a step at a time, so that each chunk line is offered on its own.
      m_parser->eager(!m_parser->chunked());
    }
    if (m_parser->is_done()) return deliver();
  }
  read_some();
}

bool Connection::blank_line_offered(std::size_t taken, std::size_t offered) {
  // Only what came since the last look is searched, so a head arriving in pieces costs its length.
  // What the parser took has left the buffer's start.
  m_header_scanned -= std::min(m_header_scanned, taken);
  const std::size_t from = m_header_scanned > 3 ? m_header_scanned - 3 : 0;
  m_header_scanned = offered;
  if (offered <= from) return false;
  const auto data = m_buffer.cdata();
  const std::string_view head(static_cast<const char*>(data.data()), offered);
  return head.find("\r\n\r\n", from) != std::string_view::npos;
}

void Connection::read_some() {
  // Never more than the buffer may hold; the limits above leave a whole read's room in it.
  const std::size_t room = std::min(read_chunk_bytes, m_buffer.max_size() - m_buffer.size());
  m_socket.async_read_some(m_buffer.prepare(room),
                           [self = shared_from_this()](const boost::system::error_code& error, std::size_t bytes) {
                             self->on_read(error, bytes);
                           });
}

void Connection::on_read(const boost::system::error_code& error, std::size_t bytes) {
  if (m_state == State::Closing) return;  // abandoned
  m_buffer.commit(bytes);
  if (std::exchange(m_evicting, false) && bytes == 0) return abandon();
  // Whatever came, the request has had its time; so has a read the deadline cancelled.
  if (deadline_passed()) return close();
  // The client went away, between requests or in the middle of one, or the socket failed.
  if (error) return close();
  parse();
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

bool Connection::check_header() {
  const Request& request = m_parser->request();
  // Two names for the host leave it open which one the request is for.
  if (std::ranges::count_if(request.headers, [](const Header& h) { return is_named(h, "Host"); }) > 1) {
    refuse(400, "Bad request");
    return false;
  }
  // Without "chunked" last, where the body ends is unknown; read as no body, it would be taken for
  // the next request (RFC 9112, section 6.3).
  if (!m_parser->chunked() && find_header(request, "Transfer-Encoding")) {
    refuse(400, "Bad request");
    return false;
  }
  const auto expect = find_header(request, "Expect");
  if (expect && !beast::iequals(*expect, "100-continue")) {
    refuse(417, "Expectation not supported");
    return false;
  }
  if (m_parser->is_done()) return true;
  // The body has a deadline of its own.
  set_deadline(m_core.limits().read_timeout);
  // HTTP/1.0 clients do not know the interim answer; they send the body anyway.
  if (!expect || request.version != 11) return true;
  set_deadline(m_core.limits().write_timeout);
  asio::async_write(m_socket, asio::buffer(continue_answer),
                    [self = shared_from_this()](const boost::system::error_code& written, std::size_t) {
                      if (self->m_state == State::Closing) return;
                      if (written || self->deadline_passed()) return self->close();
                      self->set_deadline(self->m_core.limits().read_timeout);
                      self->m_parser->eager(!self->m_parser->chunked());
                      self->parse();
                    });
  return false;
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

// Errors of the parser; those of the socket close the connection in `on_read`.
void Connection::on_read_error(const boost::system::error_code& error) {
  if (error == bhttp::error::bad_version) {
    const auto data = m_buffer.cdata();
    if (names_unsupported_version({static_cast<const char*>(data.data()), data.size()})) {
      return refuse(505, "This server only supports HTTP versions 1.0 and 1.1");
    }
  }
  if (error == bhttp::error::body_limit) return refuse(413, "Request body too large");
  if (error == bhttp::error::header_limit) return refuse(431, "Request header fields too large");
  refuse(400, "Bad request");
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
  const StallLimit stall{m_core.limits().write_timeout, [this] { return m_core.peer_unread(m_socket); }};
  auto written = write_answer(m_socket.native_handle(), wire, response, stall);
  if (written && m_context.keep_alive) {
    read_next();
  } else {
    close();
  }
  return written;
}

// A request line not parsed yet still lies whole at the buffer's start.
bool Connection::refusing_head_request() const {
  if (m_parser->start_line_done()) return m_parser->is_head_request();
  const auto data = m_buffer.cdata();
  return std::string_view(static_cast<const char*>(data.data()), data.size()).starts_with("HEAD ");
}

void Connection::refuse(unsigned status, std::string_view text) {
  m_state = State::Closing;
  const unsigned version = m_parser->start_line_done() ? m_parser->request().version : 11;
  Response response = text_response(std::string(text));
  response.status = status;
  const WireAnswer wire = format_answer(response, AnswerContext{version, refusing_head_request(), false});
  m_refusal = wire.head;
  if (wire.with_body) m_refusal.append(response.body).append(wire.tail);
  set_deadline(m_core.limits().write_timeout);
  asio::async_write(m_socket, asio::buffer(m_refusal),
                    [self = shared_from_this()](const boost::system::error_code&, std::size_t) { self->close(); });
}

void Connection::close() {
  m_state = State::Closing;
  if (!m_socket.is_open()) return;  // abandoned while its answer was on the way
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
                             if (!error && !self->deadline_passed()) return self->drain_until_closed();
                             self->clear_deadline();
                             boost::system::error_code ignored;
                             self->m_socket.close(ignored);
                           });
}

}  // namespace http::detail
