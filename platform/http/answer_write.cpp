#include "answer_write.h"

#include <array>
#include <string_view>

#include "socket_write.h"

namespace http::detail {

std::expected<void, std::string> write_answer(int socket_fd, const WireAnswer& wire, const Response& response,
                                              std::chrono::milliseconds stall_timeout) {
  if (!wire.with_body) {
    const std::array<std::string_view, 1> head{wire.head};
    return write_all(socket_fd, head, stall_timeout);
  }
  if (!response.file) {
    const std::array<std::string_view, 3> pieces{wire.head, response.body, wire.tail};
    return write_all(socket_fd, pieces, stall_timeout);
  }
  // The head waits in the kernel for the file's first bytes, so a small answer is still one segment.
  const std::array<std::string_view, 1> head{wire.head};
  if (auto written = write_all(socket_fd, head, stall_timeout, MoreFollows::Yes); !written) return written;
  const FileBody& body = *response.file;
  if (auto sent = send_file(socket_fd, body.file.get(), body.size, stall_timeout); !sent) return sent;
  if (wire.tail.empty()) return {};
  const std::array<std::string_view, 1> tail{wire.tail};
  return write_all(socket_fd, tail, stall_timeout);
}

}  // namespace http::detail
