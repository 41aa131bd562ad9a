// The local server's start: listener, process-wide cells, server thread and the diagnostic line.
#include "server/local_server.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/system_temp_dir.h"
#include "http/server.h"
#include "server/serve_requests.h"
#include "server/server_cells.h"

namespace orbelune {

// The server moves into the thread, which owns it from then on; the handle is dropped at once.
static void start_server_thread(http::Server server) {
  try {
    std::thread([server = std::move(server)]() mutable noexcept { serve_requests(std::move(server)); }).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.code().message().c_str());
    std::exit(101);
  }
}

static std::expected<std::uint16_t, std::string> bind_and_start() {
  auto addresses = http::resolve_socket_address("127.0.0.1:0");
  if (!addresses) return std::unexpected(addresses.error());
  auto server = http::bind_http_server(*addresses);
  if (!server) return std::unexpected(server.error());
  const std::uint16_t port = http::server_port(*server);

  set_server_root(base::system_temp_dir());

  start_server_thread(std::move(*server));
  set_server_port(port);
  std::fprintf(stderr, "[Orbelune Viewer] Local HTTP server listening on 127.0.0.1:%u\n", static_cast<unsigned>(port));
  return port;
}

std::expected<std::uint16_t, std::string> start_local_server() {
  auto started = bind_and_start();
  if (!started) std::fprintf(stderr, "[Orbelune Viewer] Failed to start local server: %s\n", started.error().c_str());
  return started;
}

}  // namespace orbelune
