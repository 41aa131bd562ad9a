#pragma once
// Writing whole answers to a connected socket, with as few system calls as the kernel allows. The
// socket is expected in non-blocking mode; a client that takes nothing for the stall timeout
// counts as gone.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace http::detail {

enum class MoreFollows { No, Yes };

// How long a write waits for a client that takes nothing. Progress shows in the socket's own queue
// and, where `peer_unread` can say, in what the client's socket holds unread: on loopback the
// receiver opens its window again only a whole segment at a time, so a client reading a few bytes
// a second shows nothing in our queue for minutes, but its own queue shrinks.
struct StallLimit {
  std::chrono::milliseconds timeout;
  std::function<std::optional<std::uint32_t>()> peer_unread;  // empty where it cannot be asked
};

// Writes every byte of `pieces`, in order, with one gather write as long as the kernel takes it all.
// With `MoreFollows::Yes` the kernel may hold the last bytes back for what is written next.
std::expected<void, std::string> write_all(int socket_fd, std::span<const std::string_view> pieces,
                                           const StallLimit& stall, MoreFollows more = MoreFollows::No);

// Sends the first `size` bytes of `file_fd` with sendfile(2). A file that ends before `size` is an
// error, since what was promised can no longer be sent. Leaves SIGPIPE blocked on the calling thread.
std::expected<void, std::string> send_file(int socket_fd, int file_fd, std::uint64_t size, const StallLimit& stall);

}  // namespace http::detail
