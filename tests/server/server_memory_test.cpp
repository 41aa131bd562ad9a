// What many clients holding large requests open cost the server: it keeps none of their bodies, so
// its memory stays bounded by the connection limit, and it runs on under an address-space limit
// that a server keeping them would exceed.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.h"
#include "server/serve_requests.h"

namespace orbelune {
namespace {

using testing_http::LoopbackClient;
using testing_http::simple_request;
using namespace std::chrono_literals;

// One field of /proc/PID/status, in KiB.
long status_kib(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Bytes that reached the server's sockets on `port` but that it has not read yet.
std::uint64_t unread_by_server(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  std::uint64_t unread = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) != port) continue;
    unread += std::stoull(queues.substr(queues.find(':') + 1), nullptr, 16);
  }
  return unread;
}

int unsent(int fd) {
  int queued = 0;
  ::ioctl(fd, SIOCOUTQ, &queued);
  return queued;
}

// The server in a child process of its own, under an address-space limit.
class ServerChild {
 public:
  explicit ServerChild(rlim_t address_space_headroom) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const long size_kib = status_kib(::getpid(), "VmSize:");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      const rlim_t limit = static_cast<rlim_t>(size_kib) * 1024 + address_space_headroom;
      const rlimit address_space{limit, limit};
      ::setrlimit(RLIMIT_AS, &address_space);
      auto server = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value());
      if (!server) ::_exit(1);
      const std::uint16_t port = server->port();
      if (::write(ready[1], &port, sizeof port) != sizeof port) ::_exit(1);
      serve_requests(std::move(*server));
      ::_exit(0);
    }
    ::close(ready[1]);
    if (::read(ready[0], &m_port, sizeof m_port) != sizeof m_port) m_port = 0;
    ::close(ready[0]);
  }
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;
  ~ServerChild() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }

  pid_t pid() const { return m_pid; }
  std::uint16_t port() const { return m_port; }
  bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

 private:
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
};

// What each of the clients below leaves pending: a nearly complete body at the body limit, which
// the server reads and drops; or the last chunk's line and a trailer each just under the header
// limit, which the server must hold together, the most that a connection's buffer holds.
enum class Pending { LargeBody, LastChunkAndTrailer };

struct PendingCase {
  const char* name;
  Pending pending;
};

void PrintTo(const PendingCase& c, std::ostream* out) { *out << c.name; }

constexpr PendingCase pending_cases[] = {
    {"large_bodies", Pending::LargeBody},
    {"last_chunks_and_trailers", Pending::LastChunkAndTrailer},
};

std::string pending_request(Pending pending, std::uint16_t port) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::size_t header_limit = http::Limits{}.header_bytes;
  if (pending == Pending::LargeBody) {
    // Held whole, 510 such bodies would take about 510 MiB.
    constexpr std::size_t body_limit = 1024 * 1024;
    return "POST /upload HTTP/1.1\r\n" + host + "Content-Length: " + std::to_string(body_limit) + "\r\n\r\n" +
           std::string(body_limit - 1, 'b');
  }
  return "POST /upload HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0;e=" +
         std::string(header_limit - 6, 'e') + "\r\nX-T: " + std::string(header_limit - 9, 't') + "\r\n";
}

class ServerMemory : public ::testing::TestWithParam<PendingCase> {};

TEST_P(ServerMemory, ManyPendingRequestsCostBoundedMemory) {
  ServerChild server(256u << 20);
  ASSERT_NE(server.port(), 0);
  const long peak_at_start = status_kib(server.pid(), "VmHWM:");

  const std::string request = pending_request(GetParam().pending, server.port());
  std::vector<LoopbackClient> clients;
  for (int i = 0; i < 510; ++i) {
    clients.emplace_back(server.port());
    ASSERT_TRUE(clients.back().send(request)) << "client " << i;
  }
  // Every byte sent has been taken from the sockets by the server, and it still answers.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  auto all_taken = [&] {
    for (const auto& client : clients) {
      if (unsent(client.fd()) != 0) return false;
    }
    return unread_by_server(server.port()) == 0;
  };
  while (!all_taken() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(all_taken());
  ASSERT_TRUE(server.running());
  LoopbackClient last(server.port());
  ASSERT_TRUE(last.send(simple_request("GET", "/anything", server.port())));
  const auto answer = last.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);

  const long growth_kib = status_kib(server.pid(), "VmHWM:") - peak_at_start;
  RecordProperty("peak_growth_kib", std::to_string(growth_kib));
  std::printf("server peak growth with 510 pending requests (%s): %ld KiB\n", GetParam().name, growth_kib);
  EXPECT_LT(growth_kib, 48 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerMemory, ::testing::ValuesIn(pending_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbelune
