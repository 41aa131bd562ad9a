#pragma once
// Writing whole answers to a connected socket, with as few system calls as the kernel allows. The
// socket is expected in non-blocking mode; a client that takes nothing for the stall timeout
// counts as gone.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace http::detail {

enum class MoreFollows { No, Yes };

// Writes every byte of `pieces`, in order, with one gather write as long as the kernel takes it all.
// With `MoreFollows::Yes` the kernel may hold the last bytes back for what is written next.
std::expected<void, std::string> write_all(int socket_fd, std::span<const std::string_view> pieces,
                                           std::chrono::milliseconds stall_timeout,
                                           MoreFollows more = MoreFollows::No);

// Sends the first `size` bytes of `file_fd` with sendfile(2). A file that ends before `size` is an
// error, since what was promised can no longer be sent. Leaves SIGPIPE blocked on the calling thread.
std::expected<void, std::string> send_file(int socket_fd, int file_fd, std::uint64_t size,
                                           std::chrono::milliseconds stall_timeout);

}  // namespace http::detail
