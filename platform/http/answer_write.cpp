#include "answer_write.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "socket_write.h"

namespace http::detail {

// Reads exactly `size` bytes from the start of the file; a file that ended sooner has shrunk
// since it was measured, and what the head announced can no longer be sent.
static std::expected<std::string_view, std::string> read_small_file(int file_fd, std::size_t size,
                                                                    std::span<char> scratch) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::pread(file_fd, scratch.data() + filled, size - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(std::error_code(errno, std::system_category()).message());
    if (got == 0) return std::unexpected("the file ended before its announced size");
    filled += static_cast<std::size_t>(got);
  }
  return std::string_view(scratch.data(), size);
}

std::expected<void, std::string> write_answer(int socket_fd, const WireAnswer& wire, const Response& response,
                                              std::span<char> scratch, std::chrono::milliseconds stall_timeout) {
  if (!wire.with_body) {
    const std::array<std::string_view, 1> head{wire.head};
    return write_all(socket_fd, head, stall_timeout);
  }
  if (!response.file) {
    const std::array<std::string_view, 3> pieces{wire.head, response.body, wire.tail};
    return write_all(socket_fd, pieces, stall_timeout);
  }
  const FileBody& body = *response.file;
  if (body.size <= copied_file_bytes && body.size <= scratch.size()) {
    auto content = read_small_file(body.file.get(), static_cast<std::size_t>(body.size), scratch);
    if (!content) return std::unexpected(content.error());
    const std::array<std::string_view, 3> pieces{wire.head, *content, wire.tail};
    return write_all(socket_fd, pieces, stall_timeout);
  }
  const std::array<std::string_view, 1> head{wire.head};
  if (auto written = write_all(socket_fd, head, stall_timeout, MoreFollows::Yes); !written) return written;
  if (auto sent = send_file(socket_fd, body.file.get(), body.size, stall_timeout); !sent) return sent;
  const std::array<std::string_view, 1> tail{wire.tail};
  return write_all(socket_fd, tail, stall_timeout);
}

}  // namespace http::detail
