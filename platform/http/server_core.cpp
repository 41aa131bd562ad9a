// Accepting connections, keeping them within the limit, and running the loop for the thread that
// answers.
#include "server_core.h"

#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>

#include <unistd.h>

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#include "connection.h"

namespace http::detail {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Held by the handler of a pending wait, it says the wait is armed until the handler runs or is
// dropped unrun, which Asio does when its own work for the wait runs out of memory.
class Armed {
 public:
  explicit Armed(bool& flag) : m_flag(&flag) { flag = true; }
  Armed(Armed&& other) noexcept : m_flag(std::exchange(other.m_flag, nullptr)) {}
  Armed& operator=(Armed&&) = delete;
  ~Armed() { done(); }

  // Called first thing in the handler, which may arm the next wait.
  void done() {
    if (m_flag) *m_flag = false;
    m_flag = nullptr;
  }

 private:
  bool* m_flag;
};

}  // namespace

ServerCore::ServerCore(const Limits& limits)
    : m_limits(limits), m_own_uid(::geteuid()), m_work(asio::make_work_guard(m_io)),
      m_acceptor(m_io), m_retry_timer(m_io), m_sweep_timer(m_io) {}

// Fine enough for timeouts of seconds, and a sweep over a few hundred connections costs nothing.
static constexpr std::chrono::milliseconds sweep_interval{100};

ServerCore::~ServerCore() {
  m_queue.clear();
  boost::system::error_code ignored;
  m_acceptor.close(ignored);
}

std::expected<std::shared_ptr<ServerCore>, std::string> ServerCore::bind(const std::vector<SocketAddress>& addresses,
                                                                         const Limits& limits) {
  auto core = std::make_shared<ServerCore>(limits);
  if (limits.own_user_only) {
    auto lookup = PeerOwnerLookup::open();
    if (!lookup) return std::unexpected(lookup.error());
    core->m_peer_owners.emplace(std::move(*lookup));
  }
  std::string last_error = "no address to bind";
  for (const auto& address : addresses) {
    auto listening = core->listen_on(address);
    if (listening) {
      core->accept_next();
      core->sweep_deadlines();
      return core;
    }
    last_error = listening.error();
  }
  return std::unexpected(last_error);
}

std::expected<void, std::string> ServerCore::listen_on(const SocketAddress& address) {
  const tcp::endpoint endpoint(asio::ip::address_v4(address.ipv4), address.port);
  boost::system::error_code error;
  m_acceptor.close(error);
  m_acceptor.open(endpoint.protocol(), error);
  if (!error) m_acceptor.bind(endpoint, error);
  if (!error) m_acceptor.listen(m_limits.listen_backlog, error);
  if (error) {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    return std::unexpected(error.message());
  }
  m_port = m_acceptor.local_endpoint(error).port();
  if (error) return std::unexpected(error.message());
  return {};
}

std::optional<Request> ServerCore::receive() {
  if (m_away_since) {
    m_away += std::chrono::steady_clock::now() - *m_away_since;
    m_away_since.reset();
  }
  while (!m_ended && m_queue.empty()) {
    try {
      rearm();
      m_io.run_one();
    } catch (const std::bad_alloc&) {
      // The handler that ran out of memory is gone, and with it the last hold on its connection,
      // which closes; whatever it had not armed yet is armed again on the next turn. The pause
      // gives memory a moment to come back rather than spinning on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (m_ended) return std::nullopt;
  Request request = std::move(m_queue.front());
  m_queue.pop_front();
  m_away_since = std::chrono::steady_clock::now();
  return request;
}

std::chrono::steady_clock::time_point ServerCore::loop_now() const {
  return (m_away_since ? *m_away_since : std::chrono::steady_clock::now()) - m_away;
}

void ServerCore::rearm() {
  if (!m_accept_armed && m_acceptor.is_open()) accept_next();
  if (!m_sweep_armed) sweep_deadlines();
}

void ServerCore::accept_next() {
  m_acceptor.async_accept(m_io.get_executor(), [this, armed = Armed(m_accept_armed)](
                                                   const boost::system::error_code& error, Socket socket) mutable {
    armed.done();
    on_accept(error, std::move(socket));
  });
}

// Errors that say the system is short of something for a while; the listener itself is fine.
static bool is_transient_accept_error(const boost::system::error_code& error) {
  namespace errc = boost::system::errc;
  return error == errc::too_many_files_open || error == errc::too_many_files_open_in_system ||
         error == errc::no_buffer_space || error == errc::not_enough_memory;
}

static SocketAddress socket_address_of(const tcp::endpoint& endpoint) {
  return SocketAddress{endpoint.address().to_v4().to_uint(), endpoint.port()};
}

std::optional<PeerSocket> ServerCore::peer_socket(const Socket& socket) {
  if (!m_peer_owners) return std::nullopt;
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error || !peer.address().is_v4()) return std::nullopt;
  const auto local = socket.local_endpoint(error);
  if (error) return std::nullopt;
  auto found = m_peer_owners->find(socket_address_of(peer), socket_address_of(local));
  if (!found) return std::nullopt;
  return *found;
}

bool ServerCore::belongs_to_own_user(const Socket& socket) {
  const auto found = peer_socket(socket);
  return found && found->owner == m_own_uid;
}

void ServerCore::on_accept(const boost::system::error_code& error, Socket socket) {
  if (error == asio::error::connection_aborted) return accept_next();
  if (is_transient_accept_error(error)) {
    m_retry_timer.expires_after(std::chrono::milliseconds(50));
    m_retry_timer.async_wait([this, armed = Armed(m_accept_armed)](const boost::system::error_code& waited) mutable {
      armed.done();
      if (!waited) accept_next();
    });
    return;
  }
  if (error) return end_of_requests();

  boost::system::error_code ignored;
  // Another user's client is closed without a word: nothing of the server reaches it.
  const bool admitted = (!m_peer_owners || belongs_to_own_user(socket)) && make_room();
  if (admitted) {
    // Without it, the last small segment of an answer can wait for a delayed acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    // Answers are written straight on the socket, with a stall timeout of their own.
    socket.native_non_blocking(true, ignored);
    auto connection = std::make_shared<Connection>(*this, std::move(socket));
    m_connections.push_back(connection);
    connection->start();
  } else {
    socket.close(ignored);
  }
  accept_next();
}

bool ServerCore::make_room() {
  // Closing connections count too: each holds a descriptor until its answer and drain are over.
  auto open = static_cast<std::size_t>(std::ranges::count_if(m_connections, [](const std::weak_ptr<Connection>& entry) {
    const auto connection = entry.lock();
    return connection && connection->counts();
  }));
  while (open >= m_limits.connections) {
    auto victim = closing_one();
    if (victim) {
      victim->abandon();
    } else if (auto idle = idle_longest()) {
      idle->evict();
    } else {
      return false;
    }
    --open;
  }
  return true;
}

// No request of a closing connection is under way any more, so it goes first.
std::shared_ptr<Connection> ServerCore::closing_one() const {
  for (const auto& entry : m_connections) {
    auto connection = entry.lock();
    if (connection && connection->counts() && connection->closing()) return connection;
  }
  return nullptr;
}

// Idle connections cost a client nothing to hold, so they must not lock a new one out. Asking each
// whether it is idle costs a system call, so it is asked only here, at the limit.
std::shared_ptr<Connection> ServerCore::idle_longest() const {
  std::shared_ptr<Connection> longest_idle;
  auto longest_since = std::chrono::steady_clock::time_point::max();
  for (const auto& entry : m_connections) {
    auto connection = entry.lock();
    if (!connection || !connection->counts() || connection->closing()) continue;
    const auto since = connection->idle_since();
    if (since && *since < longest_since) {
      longest_since = *since;
      longest_idle = std::move(connection);
    }
  }
  return longest_idle;
}

void ServerCore::sweep_deadlines() {
  const auto now = loop_now();
  std::erase_if(m_connections, [&](const std::weak_ptr<Connection>& entry) {
    auto connection = entry.lock();
    if (!connection) return true;
    connection->enforce_deadline(now);
    return false;
  });
  m_sweep_timer.expires_after(sweep_interval);
  m_sweep_timer.async_wait([this, armed = Armed(m_sweep_armed)](const boost::system::error_code& error) mutable {
    armed.done();
    if (!error) sweep_deadlines();
  });
}

std::optional<std::uint32_t> ServerCore::peer_unread(const Socket& socket) {
  const auto found = peer_socket(socket);
  if (!found) return std::nullopt;
  return found->unread;
}

void ServerCore::end_of_requests() {
  boost::system::error_code ignored;
  m_acceptor.close(ignored);
  m_ended = true;
  m_queue.clear();
}

void ServerCore::shut_down() {
  asio::post(m_io, [this] { end_of_requests(); });
}

void ServerCore::enqueue(Request&& request) {
  if (m_ended) return;
  m_queue.push_back(std::move(request));
}

}  // namespace http::detail
