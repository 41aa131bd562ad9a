#pragma once
// One client connection: reads and parses its requests one after another and hands each to the
// queue; reads the next only once the previous one has been answered, which keeps answers in the
// order of the requests, pipelined ones included. It feeds the parser itself rather than through
// Beast's read operations, so that it can hold the header limit exactly, keep every deadline, and
// hold what it buffers to about one header.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "answer_format.h"
#include "request_parser.h"
#include "http/message.h"

namespace http::detail {

class ServerCore;

// Bound to the loop's own executor rather than a type-erased one: every completion then goes
// straight to its handler, which is most of what reading a request costs in user space.
using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(ServerCore& core, Socket socket);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Starts reading the first request.
  void start();

  // Called by the answering thread for the request this connection handed over last.
  std::expected<void, std::string> answer(const Response& response);

  // Called now and then by the server: cancels the pending read or write once its deadline passed.
  // The deadline stays, so an operation that completed before the cancel ends the connection too.
  void enforce_deadline(std::chrono::steady_clock::time_point now);

  bool closing() const { return m_state == State::Closing; }
  // Whether it counts against the connection limit: its descriptor is open, and it is not being
  // evicted. A connection closed for good may live on a moment for a completion that is still due.
  bool counts() const { return m_socket.is_open() && !m_evicting; }
  // Since when the connection waits for a new request of which no byte has come; nothing while a
  // request is under way (its header or its body still coming) or waits for its answer.
  std::optional<std::chrono::steady_clock::time_point> idle_since() const;
  // Makes room for a new connection with an idle one: its pending read is cancelled, and it
  // closes when the read ends so. A read that had completed already, its handler queued, took
  // the bytes of a request out of the kernel; that connection goes on with it.
  void evict();
  // Closes a closing connection at once to make room for a new one.
  void abandon();

 private:
  using Parser = RequestParser;

  enum class State {
    Reading,  // waiting for or reading a request
    Answering,  // a request was handed over and waits for its answer
    Closing,
  };

  void read_next();
  // Gives the parser what the buffer holds until the request is complete, reading more as needed.
  void parse();
  void read_some();
  void on_read(const boost::system::error_code& error, std::size_t bytes);
  // What the header alone decides; false when the connection was refused or waits for a write.
  bool check_header();
  void on_read_error(const boost::system::error_code& error);
  void deliver();
  // Answers by the server itself, then closes.
  void refuse(unsigned status, std::string_view text);
  bool refusing_head_request() const;
  // Stops sending, drains what the client still sends for a moment, then closes.
  void close();
  void drain_until_closed();

  // Whether the parser, after taking `taken` bytes, was offered a whole head in the `offered` bytes
  // still at the buffer's start and wants more: a head it can never finish.
  bool blank_line_offered(std::size_t taken, std::size_t offered);

  // Deadlines run on the server's loop clock.
  void set_deadline(std::chrono::steady_clock::duration from_now);
  void clear_deadline() { m_deadline.reset(); }
  bool deadline_passed() const;

  ServerCore& m_core;
  Socket m_socket;
  boost::beast::flat_buffer m_buffer;
  std::optional<Parser> m_parser;
  // The parser is given the buffer again only once it holds this many bytes.
  std::size_t m_wanted_bytes = 1;
  // Header bytes the parser took while the header was still incomplete.
  std::size_t m_header_bytes_taken = 0;
  // Bytes at the buffer's start, offered to the parser in the header, known to hold no blank line.
  std::size_t m_header_scanned = 0;
  bool m_header_checked = false;
  bool m_evicting = false;
  // Of the request being answered; written before it is queued, read by the answering thread.
  AnswerContext m_context;
  // Keeps the bytes of an answer the server writes itself alive until they are written.
  std::string m_refusal;
  State m_state = State::Reading;
  std::chrono::steady_clock::time_point m_reading_since;
  // When the pending read or the server's own write gives up; none while the request waits for or
  // gets its answer. One sweep of the server checks every connection, which costs no timer update
  // per request, and every completion checks its own.
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

}  // namespace http::detail
