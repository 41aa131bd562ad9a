// Parsing the listener's address text without name lookup.
#include <gtest/gtest.h>

#include "http/server.h"

namespace {

struct AddressCase {
  const char* text;
  bool ok;
  std::uint32_t ipv4;
  std::uint16_t port;
};

// A host name, a missing or empty port, a port above 65535, an octet above 255 and a wrong count
// of octets are all refused.
constexpr AddressCase address_cases[] = {
    {"127.0.0.1:0", true, 0x7f000001, 0},
    {"10.1.2.3:8080", true, 0x0a010203, 8080},
    {"localhost:0", false, 0, 0},
    {"127.0.0.1", false, 0, 0},
    {"127.0.0.1:65536", false, 0, 0},
    {"256.0.0.1:1", false, 0, 0},
    {"127.0.0:1", false, 0, 0},
    {"127.0.0.1.5:1", false, 0, 0},
    {"127.0.0.1:", false, 0, 0},
};

TEST(ResolveSocketAddress, Table) {
  for (const auto& c : address_cases) {
    SCOPED_TRACE(c.text);
    const auto resolved = http::resolve_socket_address(c.text);
    ASSERT_EQ(resolved.has_value(), c.ok);
    if (!c.ok) continue;
    ASSERT_EQ(resolved->size(), 1u);
    EXPECT_EQ(resolved->front().ipv4, c.ipv4);
    EXPECT_EQ(resolved->front().port, c.port);
  }
}

TEST(BindHttpServer, BusyPortGivesTheSystemText) {
  // Port 0 lets the system pick a free port; binding that same port a second time must fail with
  // the system's own error text.
  auto first = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value());
  ASSERT_TRUE(first);
  const auto busy = http::resolve_socket_address("127.0.0.1:" + std::to_string(first->port())).value();
  const auto second = http::bind_http_server(busy);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Address already in use");
}

}  // namespace
