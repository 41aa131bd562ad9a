// The public face of the server: binding, taking requests and answering them.
#include "http/server.h"

#include "connection.h"
#include "server_core.h"

namespace http {

void ShutdownHandle::shutdown() const {
  // Once the Server is destroyed the lock fails and nothing happens; otherwise the core posts the
  // close onto its own loop, where the thread inside receive_request runs it.
  if (auto core = m_core.lock()) core->shut_down();
}

Server::~Server() = default;

std::uint16_t Server::port() const { return m_core->port(); }

ShutdownHandle Server::shutdown_handle() const { return ShutdownHandle(m_core); }

std::optional<Request> Server::receive_request() { return m_core->receive(); }

std::expected<Server, std::string> bind_http_server(const std::vector<SocketAddress>& addresses, const Limits& limits) {
  auto core = detail::ServerCore::bind(addresses, limits);
  // Carries the error text of the last address that failed to bind.
  if (!core) return std::unexpected(core.error());
  return Server(std::move(*core));
}

std::uint16_t server_port(const Server& server) { return server.port(); }

std::optional<Request> receive_request(Server& server) { return server.receive_request(); }

std::expected<void, std::string> send_response(Request&& request, Response&& response) {
  // The connection is taken out first, so a request that was already answered, or moved from, has
  // none and gets the error below.
  auto connection = std::move(request.connection);
  if (!connection) return std::unexpected("the request has no connection");
  // Moving the rest into a local empties the caller's request; its contents are released only
  // after answer returns.
  Request consumed = std::move(request);
  return connection->answer(response);
}

}  // namespace http
