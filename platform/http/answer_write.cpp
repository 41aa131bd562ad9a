#include "answer_write.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <string_view>

#include "socket_write.h"

namespace http::detail {

namespace {

// Holds partial segments back while it lives; what is held goes out when it ends.
class Cork {
 public:
  explicit Cork(int socket_fd) : m_socket_fd(socket_fd) { set(1); }
  Cork(const Cork&) = delete;
  Cork& operator=(const Cork&) = delete;
  ~Cork() { set(0); }

 private:
  void set(int on) const { ::setsockopt(m_socket_fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on); }

  int m_socket_fd;
};

}  // namespace

std::expected<void, std::string> write_answer(int socket_fd, const WireAnswer& wire, const Response& response,
                                              const StallLimit& stall) {
  if (!wire.with_body) {
    const std::array<std::string_view, 1> head{wire.head};
    return write_all(socket_fd, head, stall);
  }
  if (!response.file) {
    const std::array<std::string_view, 3> pieces{wire.head, response.body, wire.tail};
    return write_all(socket_fd, pieces, stall);
  }
  const FileBody& body = *response.file;
  const std::array<std::string_view, 1> head{wire.head};
  if (wire.tail.empty()) {
    // The head waits in the kernel for the file's first bytes, so a small answer is one segment.
    if (auto written = write_all(socket_fd, head, stall, MoreFollows::Yes); !written) return written;
    return send_file(socket_fd, body.file.get(), body.size, stall);
  }
  // sendfile pushes its last bytes out at once, which would send the chunked end on its own and
  // wake the client twice; corked, the answer's end leaves as one segment.
  const Cork cork(socket_fd);
  if (auto written = write_all(socket_fd, head, stall); !written) return written;
  if (auto sent = send_file(socket_fd, body.file.get(), body.size, stall); !sent) return sent;
  const std::array<std::string_view, 1> tail{wire.tail};
  return write_all(socket_fd, tail, stall);
}

}  // namespace http::detail
