#pragma once
// The body of the server thread.
#include "http/server.h"

namespace orbelune {

// Answers the server's requests one after another until it can give no more, then releases it,
// which closes its listener.
void serve_requests(http::Server server) noexcept;

}  // namespace orbelune
