#pragma once
// The server's insides: one event loop, run by the thread that takes the requests, with the
// listener, the connections and the queue of parsed requests. Accepting, parsing and answering all
// happen on that one thread, so answers go out strictly one after the other, with no hand-over
// between threads on the way.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/server.h"
#include "connection.h"
#include "peer_owner.h"

namespace http::detail {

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

  // Runs the event loop on the calling thread until a request is complete. Only one thread may
  // call it, and that thread answers the requests too.
  std::optional<Request> receive();
  // Closes the listener from any thread; `receive` reports the end from then on.
  void shut_down();

  // The connections' side, on the loop's thread.
  void enqueue(Request&& request);
  // The clock of every connection's deadlines. It stands still while the thread is away answering,
  // since the loop cannot see what arrives meanwhile: a request that came in time is never taken
  // for a late one because another answer held the loop up.
  std::chrono::steady_clock::time_point loop_now() const;
  // Whether the client's socket still holds bytes of ours that it has not read; nothing when that
  // cannot be asked.
  std::optional<std::uint32_t> peer_unread(const Socket& socket);

 private:
  std::expected<void, std::string> listen_on(const SocketAddress& address);
  // Arms the listener and the sweep again where a failure on the way left either unarmed.
  void rearm();
  void accept_next();
  void sweep_deadlines();
  void on_accept(const boost::system::error_code& error, Socket socket);
  // The client's socket as the kernel describes it; nothing when it cannot be asked.
  std::optional<PeerSocket> peer_socket(const Socket& socket);
  bool belongs_to_own_user(const Socket& socket);
  // At the connection limit, closes connections that are closing anyway, then the one idle
  // longest; false when that leaves no room.
  bool make_room();
  std::shared_ptr<Connection> closing_one() const;
  std::shared_ptr<Connection> idle_longest() const;
  void end_of_requests();

  const Limits m_limits;
  std::uint16_t m_port = 0;
  uid_t m_own_uid;
  std::optional<PeerOwnerLookup> m_peer_owners;

  // Declared ahead of the event loop: requests nobody took still hold connections whose sockets
  // need the loop alive, so they are dropped first.
  std::deque<Request> m_queue;
  bool m_ended = false;

  boost::asio::io_context m_io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  boost::asio::ip::tcp::acceptor m_acceptor;
  boost::asio::steady_timer m_retry_timer;
  // Deadlines of all connections are checked together a few times a second.
  boost::asio::steady_timer m_sweep_timer;
  std::vector<std::weak_ptr<Connection>> m_connections;
  // Whether an accept, or the wait before retrying one, and the sweep's wait are pending.
  bool m_accept_armed = false;
  bool m_sweep_armed = false;

  // Time spent away from the loop, answering, before the current stay in it; and since when the
  // thread is away, while it is.
  std::chrono::steady_clock::duration m_away{};
  std::optional<std::chrono::steady_clock::time_point> m_away_since;
};

}  // namespace http::detail
