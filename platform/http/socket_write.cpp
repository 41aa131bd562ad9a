// Gather writes and sendfile with a stall timeout, straight on the socket: the answer is written
// on the thread that made it, with no hop through the event loop.
#include "socket_write.h"

#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "base/os_error.h"

namespace http::detail {

// What the socket still holds of what was written: not yet sent, or sent and not acknowledged.
static std::optional<int> still_queued(int socket_fd) {
  int queued = 0;
  if (::ioctl(socket_fd, SIOCOUTQ, &queued) != 0) return std::nullopt;
  return queued;
}

// Waits until the socket can take more. The kernel calls it writable only once about a third of
// its buffer is free, which a client reading slowly but steadily may take longer than the timeout
// to free; so the timeout ends the answer only when the client took nothing at all meanwhile.
static std::expected<void, std::string> wait_writable(int socket_fd, const StallLimit& stall) {
  pollfd entry{socket_fd, POLLOUT, 0};
  auto unread_by_peer = [&stall] { return stall.peer_unread ? stall.peer_unread() : std::nullopt; };
  auto queued = still_queued(socket_fd);
  auto unread = unread_by_peer();
  for (;;) {
    const int ready = ::poll(&entry, 1, static_cast<int>(stall.timeout.count()));
    if (ready > 0) return {};
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(orbelune::base::system_message(errno));
    }
    // Nothing was written while waiting, so a shorter queue on either side means the client took
    // some.
    const auto now_queued = still_queued(socket_fd);
    const auto now_unread = unread_by_peer();
    const bool sent_on = queued && now_queued && *now_queued < *queued;
    const bool read_on = unread && now_unread && *now_unread < *unread;
    if (!sent_on && !read_on) return std::unexpected("the client took nothing for too long");
    queued = now_queued;
    unread = now_unread;
  }
}

// After a failed write: whether to wait and try again, or the error that ends the answer.
static std::expected<void, std::string> after_failed_write(int socket_fd, const StallLimit& stall) {
  if (errno == EINTR) return {};
  if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(orbelune::base::system_message(errno));
  return wait_writable(socket_fd, stall);
}

std::expected<void, std::string> write_all(int socket_fd, std::span<const std::string_view> pieces,
                                           const StallLimit& stall, MoreFollows more) {
  std::array<iovec, 4> vectors{};
  std::size_t count = 0;
  for (auto piece : pieces) {
    if (piece.empty()) continue;
    if (count == vectors.size()) return std::unexpected("too many pieces in one write");
    vectors[count++] = iovec{const_cast<char*>(piece.data()), piece.size()};
  }
  // MSG_DONTWAIT: a blocking send would ignore the stall timeout.
  const int flags = MSG_NOSIGNAL | MSG_DONTWAIT | (more == MoreFollows::Yes ? MSG_MORE : 0);
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = vectors.data() + first;
    message.msg_iovlen = count - first;
    const ssize_t sent = ::sendmsg(socket_fd, &message, flags);
    if (sent < 0) {
      if (auto retry = after_failed_write(socket_fd, stall); !retry) return retry;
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

// sendfile(2) has no MSG_NOSIGNAL: a client gone mid-file would end the process with SIGPIPE. The
// signal is blocked on the writing thread once, which costs nothing per answer, and one it raised
// is taken back so that nothing stays pending.
static sigset_t sigpipe_only() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

static void keep_sigpipe_from_this_thread() {
  thread_local bool blocked = false;
  if (blocked) return;
  const sigset_t pipe_only = sigpipe_only();
  pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
  blocked = true;
}

static void take_back_pending_sigpipe() {
  const sigset_t pipe_only = sigpipe_only();
  const timespec no_wait{0, 0};
  while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
  }
}

std::expected<void, std::string> send_file(int socket_fd, int file_fd, std::uint64_t size, const StallLimit& stall) {
  keep_sigpipe_from_this_thread();
  // One call moves at most about 2 GiB; larger files take several.
  constexpr std::uint64_t most_per_call = 1u << 30;
  off_t offset = 0;
  while (static_cast<std::uint64_t>(offset) < size) {
    const auto wanted = static_cast<std::size_t>(std::min(size - static_cast<std::uint64_t>(offset), most_per_call));
    const ssize_t sent = ::sendfile(socket_fd, file_fd, &offset, wanted);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        if (auto retry = after_failed_write(socket_fd, stall); !retry) return retry;
        continue;
      }
      const int error = errno;
      if (error == EPIPE) take_back_pending_sigpipe();
      return std::unexpected(orbelune::base::system_message(error));
    }
    if (sent == 0) return std::unexpected("the file ended before its announced size");
  }
  return {};
}

}  // namespace http::detail
