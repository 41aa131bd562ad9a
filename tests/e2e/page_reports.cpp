/*
 * Runs a loopback HTTP listener on a background thread and records each request's target for the
 * test to read. The constructor binds to port 0 so the system picks a free port, then reads it
 * back with getsockname. If any socket call fails, the constructor closes the socket, starts no
 * thread and leaves port() at 0. serve() polls in 100 ms steps, so it sees the destructor's m_stop
 * within that time before the join.
 */
#include "page_reports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace orbelune::e2e {

PageReports::PageReports() {
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(m_listener);
    m_listener = -1;
    return;
  }
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { serve(); });
}

PageReports::~PageReports() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listener >= 0) close(m_listener);
}

std::vector<std::string> PageReports::targets() const {
  std::lock_guard lock(m_mutex);
  return m_targets;
}

void PageReports::serve() {
  while (!m_stop) {
    pollfd ready{m_listener, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // One short request per connection: read up to the end of its head, answer, close.
    const timeval timeout{2, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string head;
    char buffer[2048];
    // Reading stops at the blank line ending the head, at 16384 bytes, at end of stream, or when
    // the 2 s receive timeout makes recv fail.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /target HTTP/1.1"
    const auto first = head.find(' ');
    // For "GET /clip?t=1 HTTP/1.1", first is 3 and second is 13, so the stored target is the 9
    // characters "/clip?t=1".
    const auto second = first == std::string::npos ? first : head.find(' ', first + 1);
    if (second != std::string::npos) {
      std::lock_guard lock(m_mutex);
      m_targets.push_back(head.substr(first + 1, second - first - 1));
    }
    static constexpr char answer[] =
        "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n";
    // sizeof answer - 1 leaves out the terminating NUL; MSG_NOSIGNAL keeps a client that already
    // hung up from raising SIGPIPE.
    send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
    close(client);
  }
}

}  // namespace orbelune::e2e
