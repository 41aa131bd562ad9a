// Only clients of the server's own user are answered: another user's connection is closed
// without a byte.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "answering_server.h"

namespace testing_http {
namespace {

// Runs a shell client, optionally under another uid, and gives everything the server sent it.
std::string fetch_as(const std::string& user_prefix, const std::string& host, std::uint16_t port) {
  const std::string command = user_prefix + " bash -c 'exec 3<>/dev/tcp/" + host + "/" + std::to_string(port) +
                              " && printf \"GET /who HTTP/1.1\\r\\nHost: h\\r\\nConnection: close\\r\\n\\r\\n\" >&3"
                              " && timeout 5 cat <&3' 2>/dev/null";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> chunk;
  while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
  ::pclose(pipe);
  return output;
}

TEST(HttpPeerOwner, AnotherUsersClientGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
  AnsweringServer server(echo_target);
  const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  // An IPv6 socket reaches the IPv4 listener through the v4-mapped address; the kernel then
  // describes the client's socket in its own family.
  const std::string mapped = "::ffff:127.0.0.1";
  struct Case {
    const char* name;
    std::string prefix;
    std::string host;
    bool answered;
  };
  const Case cases[] = {
      {"own_user", "", "127.0.0.1", true},
      {"nobody", nobody, "127.0.0.1", false},
      {"own_user_after_nobody", "", "127.0.0.1", true},
      {"own_user_v4_mapped", "", mapped, true},
      {"nobody_v4_mapped", nobody, mapped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string received = fetch_as(c.prefix, c.host, server.port());
    if (c.answered) {
      EXPECT_TRUE(received.starts_with("HTTP/1.1 200 OK\r\n")) << received;
    } else {
      EXPECT_EQ(received, "");
    }
  }
  EXPECT_EQ(server.handled(), 3);
}

}  // namespace
}  // namespace testing_http
