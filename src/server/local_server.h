#pragma once
// Starting the local HTTP server at application start.
#include <cstdint>
#include <expected>
#include <string>

namespace orbelune {

// Binds 127.0.0.1 on a port the system chooses, sets SERVER_ROOT to the temporary directory,
// starts the server thread (never joined), sets SERVER_PORT and writes the listening line to
// standard error. On failure writes the failure line and gives its text; the cells stay unset.
// A server thread that cannot be created ends the process with exit code 101.
std::expected<std::uint16_t, std::string> start_local_server();

}  // namespace orbelune
