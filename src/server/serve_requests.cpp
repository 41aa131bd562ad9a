// The server thread's loop: one request at a time, each answered completely before the next.
#include "server/serve_requests.h"

#include <new>

#include "server/handle_request.h"

namespace orbelune {

void serve_requests(http::Server server) noexcept {
  const std::uint16_t port = http::server_port(server);
  while (auto request = http::receive_request(server)) {
    try {
      handle_request(std::move(*request), port);
    } catch (const std::bad_alloc&) {
      // Out of memory for this answer: the request is dropped, which closes its connection, and
      // the server goes on.
    }
  }
}

}  // namespace orbelune
