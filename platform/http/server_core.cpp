// Accepting connections and queueing their requests for the one thread that answers them.
#include "server_core.h"

#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/strand.hpp>

#include <system_error>

#include "connection.h"

namespace http::detail {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ServerCore::ServerCore(const Limits& limits)
    : m_limits(limits), m_work(asio::make_work_guard(m_io)),
      m_accept_strand(asio::make_strand(m_io)),
      m_acceptor(m_accept_strand),
      m_retry_timer(m_accept_strand),
      m_sweep_timer(m_accept_strand) {}

// Fine enough for timeouts of seconds, and a sweep over a few hundred connections costs nothing.
static constexpr std::chrono::milliseconds sweep_interval{100};

ServerCore::~ServerCore() {
  m_work.reset();
  m_io.stop();
  for (auto& thread : m_threads) thread.join();
  boost::system::error_code ignored;
  m_acceptor.close(ignored);
  // Requests nobody took still hold their connections, whose sockets need the event loop alive.
  std::lock_guard lock(m_queue_mutex);
  m_queue.clear();
}

std::expected<std::shared_ptr<ServerCore>, std::string> ServerCore::bind(const std::vector<SocketAddress>& addresses,
                                                                         const Limits& limits) {
  auto core = std::make_shared<ServerCore>(limits);
  std::string last_error = "no address to bind";
  for (const auto& address : addresses) {
    auto listening = core->listen_on(address);
    if (listening) {
      if (auto started = core->start_threads(); !started) return std::unexpected(started.error());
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

std::expected<void, std::string> ServerCore::start_threads() {
  accept_next();
  sweep_deadlines();
  const unsigned count = m_limits.io_threads == 0 ? 1 : m_limits.io_threads;
  try {
    for (unsigned i = 0; i < count; ++i) {
      m_threads.emplace_back([this]() noexcept { m_io.run(); });
    }
  } catch (const std::system_error& error) {
    return std::unexpected(std::string("failed to spawn thread: ") + error.code().message());
  }
  return {};
}

void ServerCore::accept_next() {
  m_acceptor.async_accept(asio::make_strand(m_io), [this](const boost::system::error_code& error, tcp::socket socket) {
    on_accept(error, std::move(socket));
  });
}

// Errors that say the system is short of something for a while; the listener itself is fine.
static bool is_transient_accept_error(const boost::system::error_code& error) {
  namespace errc = boost::system::errc;
  return error == errc::too_many_files_open || error == errc::too_many_files_open_in_system ||
         error == errc::no_buffer_space || error == errc::not_enough_memory;
}

void ServerCore::on_accept(const boost::system::error_code& error, tcp::socket socket) {
  if (error == asio::error::connection_aborted) return accept_next();
  if (is_transient_accept_error(error)) {
    m_retry_timer.expires_after(std::chrono::milliseconds(50));
    m_retry_timer.async_wait([this](const boost::system::error_code& waited) {
      if (!waited) accept_next();
    });
    return;
  }
  if (error) return end_of_requests();

  if (m_open_connections.load(std::memory_order_relaxed) >= m_limits.connections) {
    boost::system::error_code ignored;
    socket.close(ignored);
  } else {
    m_open_connections.fetch_add(1, std::memory_order_relaxed);
    boost::system::error_code ignored;
    // Without it, the last small segment of an answer can wait for a delayed acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<Connection>(*this, std::move(socket));
    m_connections.push_back(connection);
    connection->start();
  }
  accept_next();
}

void ServerCore::sweep_deadlines() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(m_connections, [&](const std::weak_ptr<Connection>& entry) {
    auto connection = entry.lock();
    if (!connection) return true;
    connection->enforce_deadline(now);
    return false;
  });
  m_sweep_timer.expires_after(sweep_interval);
  m_sweep_timer.async_wait([this](const boost::system::error_code& error) {
    if (!error) sweep_deadlines();
  });
}

void ServerCore::end_of_requests() {
  boost::system::error_code ignored;
  m_acceptor.close(ignored);
  std::lock_guard lock(m_queue_mutex);
  m_ended = true;
  m_queue.clear();
  m_queue_ready.notify_all();
}

void ServerCore::shut_down() {
  asio::post(m_accept_strand, [this] { end_of_requests(); });
}

void ServerCore::enqueue(Request&& request) {
  std::lock_guard lock(m_queue_mutex);
  if (m_ended) return;
  m_queue.push_back(std::move(request));
  m_queue_ready.notify_one();
}

std::optional<Request> ServerCore::receive() {
  std::unique_lock lock(m_queue_mutex);
  m_queue_ready.wait(lock, [this] { return m_ended || !m_queue.empty(); });
  if (m_ended) return std::nullopt;
  Request request = std::move(m_queue.front());
  m_queue.pop_front();
  return request;
}

}  // namespace http::detail
