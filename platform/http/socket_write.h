#pragma once
// Writing whole answers to a connected socket, with as few system calls as the kernel allows.
#include <chrono>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace http::detail {

// Writes every byte of `pieces`, in order, with one gather write as long as the kernel takes it all.
// Fails when the peer is gone or takes nothing for `stall_timeout`.
std::expected<void, std::string> write_all(int socket_fd, std::span<const std::string_view> pieces,
                                           std::chrono::milliseconds stall_timeout);

}  // namespace http::detail
