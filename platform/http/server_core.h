#pragma once
// The server's insides: the event loop and its threads, the listener, and the queue of parsed
// requests that waits for the caller.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/server.h"

namespace http::detail {

class Connection;

class ServerCore {
 public:
  static std::expected<std::shared_ptr<ServerCore>, std::string> bind(const std::vector<SocketAddress>& addresses,
                                                                      const Limits& limits);
  explicit ServerCore(const Limits& limits);
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;
  ~ServerCore();

  std::uint16_t port() const { return m_port; }
  const Limits& limits() const { return m_limits; }

  // The caller's side of the queue.
  std::optional<Request> receive();
  // Closes the listener from any thread; `receive` reports the end from then on.
  void shut_down();

  // The connections' side.
  void enqueue(Request&& request);
  void connection_closed() { m_open_connections.fetch_sub(1, std::memory_order_relaxed); }

 private:
  std::expected<void, std::string> listen_on(const SocketAddress& address);
  std::expected<void, std::string> start_threads();
  void accept_next();
  void sweep_deadlines();
  void on_accept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);
  void end_of_requests();

  const Limits m_limits;
  std::uint16_t m_port = 0;

  // Declared ahead of the event loop: connections still held by its handlers report their closing
  // here while it is being destroyed.
  std::atomic<std::size_t> m_open_connections{0};
  std::mutex m_queue_mutex;
  std::condition_variable m_queue_ready;
  std::deque<Request> m_queue;
  bool m_ended = false;

  boost::asio::io_context m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  // The listener and its retry timer are touched only here, so shutting down from another thread
  // cannot race an accept being started.
  boost::asio::strand<boost::asio::io_context::executor_type> m_accept_strand;
  boost::asio::ip::tcp::acceptor m_acceptor;
  boost::asio::steady_timer m_retry_timer;
  // Deadlines of all connections are checked together a few times a second.
  boost::asio::steady_timer m_sweep_timer;
  std::vector<std::weak_ptr<Connection>> m_connections;  // touched only on the accepting strand
  std::vector<std::thread> m_threads;
};

}  // namespace http::detail
