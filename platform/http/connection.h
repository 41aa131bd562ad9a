#pragma once
// One client connection: reads and parses its requests one after another and hands each to the
// queue; reads the next only once the previous one has been answered, which keeps answers in the
// order of the requests, pipelined ones included.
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
  void enforce_deadline(std::chrono::steady_clock::time_point now);

  bool closing() const { return m_state == State::Closing; }
  // Since when the connection waits for a request of which no byte has come; nothing otherwise.
  std::optional<std::chrono::steady_clock::time_point> idle_since() const;
  // Closes an idle connection at once to make room for a new one.
  void evict();

 private:
  using Parser = RequestParser;

  enum class State {
    Reading,  // waiting for or reading a request
    Answering,  // a request was handed over and waits for its answer
    Closing,
  };

  void read_next();
  void on_header(const boost::system::error_code& error);
  void read_body();
  void on_body(const boost::system::error_code& error);
  void on_read_error(const boost::system::error_code& error);
  void deliver();
  // Answers by the server itself, then closes.
  void refuse(unsigned status, std::string_view text);
  // Stops sending, drains what the client still sends for a moment, then closes.
  void close();
  void drain_until_closed();

  void set_deadline(std::chrono::steady_clock::duration from_now);
  void clear_deadline() { m_deadline.reset(); }

  ServerCore& m_core;
  Socket m_socket;
  boost::beast::flat_buffer m_buffer;
  std::optional<Parser> m_parser;
  // Of the request being answered; written before it is queued, read by the answering thread.
  AnswerContext m_context;
  // Keeps the bytes of an answer the server writes itself alive until they are written.
  std::string m_refusal;
  State m_state = State::Reading;
  std::chrono::steady_clock::time_point m_reading_since;
  // When the pending read or the server's own write gives up; none while the request waits for or
  // gets its answer. One sweep of the server checks every connection, which costs no timer update
  // per request.
  std::optional<std::chrono::steady_clock::time_point> m_deadline;
};

}  // namespace http::detail
