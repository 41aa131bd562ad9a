// A gather write with a stall timeout. The server thread writes here directly rather than through
// the connection's event loop: that saves two thread hops per answer.
#include "socket_write.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace http::detail {

static std::string system_error_text(int error) { return std::error_code(error, std::system_category()).message(); }

// Waits until the socket can take more; false on timeout or error.
static std::expected<void, std::string> wait_writable(int socket_fd, std::chrono::milliseconds timeout) {
  pollfd entry{socket_fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready > 0) return {};
    if (ready == 0) return std::unexpected("the client took nothing for too long");
    if (errno != EINTR) return std::unexpected(system_error_text(errno));
  }
}

std::expected<void, std::string> write_all(int socket_fd, std::span<const std::string_view> pieces,
                                           std::chrono::milliseconds stall_timeout) {
  std::array<iovec, 4> vectors{};
  std::size_t count = 0;
  for (auto piece : pieces) {
    if (piece.empty()) continue;
    if (count == vectors.size()) return std::unexpected("too many pieces in one write");
    vectors[count++] = iovec{const_cast<char*>(piece.data()), piece.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = vectors.data() + first;
    message.msg_iovlen = count - first;
    // MSG_DONTWAIT: the socket may be in blocking mode, and a blocking send would ignore the timeout.
    const ssize_t sent = ::sendmsg(socket_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(system_error_text(errno));
      if (auto waited = wait_writable(socket_fd, stall_timeout); !waited) return waited;
      continue;
    }
    auto remaining = static_cast<std::size_t>(sent);
    while (first < count && remaining >= vectors[first].iov_len) remaining -= vectors[first++].iov_len;
    if (first < count) {
      vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + remaining;
      vectors[first].iov_len -= remaining;
    }
  }
  return {};
}

}  // namespace http::detail
