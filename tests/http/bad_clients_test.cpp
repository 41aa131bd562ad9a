// Clients that stall must not keep the server from everyone else for long, and a large answer to
// one connection holds back the others, since one thread answers them all.
#include <gtest/gtest.h>

#include "answering_server.h"
#include "loopback_client.h"

namespace testing_http {
namespace {

constexpr std::size_t large_size = 16 * 1024 * 1024;

http::Response large_or_echo(const http::Request& request) {
  if (request.target == "/large") return http::bytes_response(std::string(large_size, 'L'));
  return echo_target(request);
}

http::Limits short_timeouts() {
  http::Limits limits;
  limits.read_timeout = 300ms;
  limits.write_timeout = 300ms;
  return limits;
}

TEST(HttpBadClients, StoppedMidRequestIsClosedWhileOthersAreServed) {
  AnsweringServer server(echo_target, short_timeouts());
  LoopbackClient stalled(server.port());
  ASSERT_TRUE(stalled.send("GET /never-finished HTTP/1.1\r\nHost: h\r\nX-Half"));

  LoopbackClient other(server.port());
  ASSERT_TRUE(other.send(simple_request("GET", "/other", server.port())));
  const auto answer = other.read_answer(false, 1s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/other");

  EXPECT_TRUE(stalled.closed_by_server(3s));
  EXPECT_EQ(server.handled(), 1);
}

TEST(HttpBadClients, IdleKeepAliveConnectionIsClosed) {
  AnsweringServer server(echo_target, short_timeouts());
  LoopbackClient idle(server.port());
  ASSERT_TRUE(idle.send(simple_request("GET", "/once", server.port())));
  ASSERT_TRUE(idle.read_answer());
  EXPECT_TRUE(idle.closed_by_server(3s));
}

TEST(HttpBadClients, NeverReadingClientIsDroppedAfterTheWriteTimeout) {
  AnsweringServer server(large_or_echo, short_timeouts());
  LoopbackClient never_reads(server.port(), 4096);
  ASSERT_TRUE(never_reads.send(simple_request("GET", "/large", server.port())));
  std::this_thread::sleep_for(50ms);

  LoopbackClient other(server.port());
  ASSERT_TRUE(other.send(simple_request("GET", "/other", server.port())));
  const auto answer = other.read_answer(false, 3s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/other");
  ASSERT_EQ(server.send_errors().size(), 1u);
  EXPECT_EQ(server.send_errors().front(), "the client took nothing for too long");
  EXPECT_TRUE(never_reads.closed_by_server(3s));
}

TEST(HttpOneAtATime, LargeAnswerHoldsBackAnotherConnection) {
  AnsweringServer server(large_or_echo);
  LoopbackClient slow(server.port(), 4096);
  ASSERT_TRUE(slow.send(simple_request("GET", "/large", server.port())));
  std::this_thread::sleep_for(50ms);

  LoopbackClient waiting(server.port());
  ASSERT_TRUE(waiting.send(simple_request("GET", "/small", server.port())));
  EXPECT_TRUE(waiting.silent_for(300ms));

  const auto large = slow.read_answer(false, 10s);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->body.size(), large_size);
  const auto small = waiting.read_answer(false, 2s);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->body, "/small");
}

}  // namespace
}  // namespace testing_http
