#pragma once
// The two process-wide cells of the local server, each written once at start-up.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace orbelune {

// SERVER_ROOT: the folder the local server serves, behind a mutex that readers hold only to copy it.
void set_server_root(std::filesystem::path root);
std::optional<std::filesystem::path> server_root();

// SERVER_PORT: the local server's port on 127.0.0.1; unset when the server did not start.
void set_server_port(std::uint16_t port);
std::optional<std::uint16_t> server_port();

}  // namespace orbelune
