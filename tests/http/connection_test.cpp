// What a request looks like when it is handed over, and the requests the server answers itself.
#include <gtest/gtest.h>

#include "answering_server.h"
#include "loopback_client.h"

namespace testing_http {
namespace {

TEST(HttpRequest, HandedOverAsSent) {
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(
      "POST //a%20b/../c?x=1&y=%2F#frag HTTP/1.1\r\nHost: here\r\nX-Two: 2\r\nx-one: 1\r\n"
      "Content-Length: 5\r\n\r\nhello"
      "DELETE /z HTTP/1.0\r\n\r\n"));
  ASSERT_TRUE(client.read_answer());
  ASSERT_TRUE(client.read_answer());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  const http::Request& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "//a%20b/../c?x=1&y=%2F#frag");
  EXPECT_EQ(post.version, 11u);
  ASSERT_EQ(post.headers.size(), 4u);
  EXPECT_EQ(post.headers[1].name, "X-Two");
  EXPECT_EQ(post.headers[2].name, "x-one");
  EXPECT_EQ(http::find_header(post, "X-ONE"), "1");
  EXPECT_EQ(post.body, "hello");
  EXPECT_EQ(requests[1].method, "DELETE");
  EXPECT_EQ(requests[1].version, 10u);
  EXPECT_EQ(requests[1].body, "");
}

struct RefusalCase {
  const char* name;
  std::string request;
  int status;
  const char* body;  // nullptr: not checked
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase refusal_cases[] = {
    {"garbage", "\x01\x02 this is not http\r\n\r\n", 400, nullptr},
    {"bad_header_line", "GET / HTTP/1.1\r\nno colon here\r\n\r\n", 400, nullptr},
    {"http20", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505, "This server only supports HTTP versions 1.0 and 1.1"},
    {"http12", "GET / HTTP/1.2\r\nHost: x\r\n\r\n", 505, "This server only supports HTTP versions 1.0 and 1.1"},
    {"http09", "GET / HTTP/0.9\r\n\r\n", 505, nullptr},
    {"unknown_expectation", "PUT / HTTP/1.1\r\nExpect: 200-ok\r\nContent-Length: 1\r\n\r\nx", 417, nullptr},
    {"body_above_limit", "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", 413, nullptr},
    {"two_hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400, nullptr},
    {"header_above_limit", "GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431, nullptr},
};

class HttpRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HttpRefusal, AnsweredByTheServerAndClosed) {
  const RefusalCase& c = GetParam();
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(c.request));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, c.status);
  EXPECT_EQ(answer->header_names().front(), "Server");
  if (c.body) {
    EXPECT_EQ(answer->body, c.body);
  }
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(server.handled(), 0);

  // The server goes on with everyone else.
  LoopbackClient next(server.port());
  ASSERT_TRUE(next.send(simple_request("GET", "/after", server.port())));
  const auto after = next.read_answer();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "/after");
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpRefusal, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpExpect, ContinueLetsTheBodyCome) {
  AnsweringServer server([](const http::Request& request) { return http::bytes_response(request.body); });
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send("PUT /up HTTP/1.1\r\nHost: h\r\nExpect: 100-Continue\r\nContent-Length: 4\r\n\r\n"));
  const auto interim = client.read_answer();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  ASSERT_TRUE(client.send("data"));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "data");
}

http::Limits two_connections() {
  http::Limits limits;
  limits.connections = 2;
  return limits;
}

TEST(HttpLimits, AtTheLimitTheConnectionIdleLongestMakesRoom) {
  AnsweringServer server(echo_target, two_connections());
  LoopbackClient oldest(server.port());
  ASSERT_TRUE(oldest.send(simple_request("GET", "/oldest", server.port())));
  ASSERT_TRUE(oldest.read_answer());
  std::this_thread::sleep_for(20ms);
  LoopbackClient newer(server.port());
  ASSERT_TRUE(newer.send(simple_request("GET", "/newer", server.port())));
  ASSERT_TRUE(newer.read_answer());

  LoopbackClient arriving(server.port());
  ASSERT_TRUE(arriving.send(simple_request("GET", "/arriving", server.port())));
  const auto answer = arriving.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/arriving");
  EXPECT_TRUE(oldest.closed_by_server());
  ASSERT_TRUE(newer.send(simple_request("GET", "/again", server.port())));
  EXPECT_TRUE(newer.read_answer());
}

TEST(HttpLimits, WithNoConnectionIdleTheNewOneIsClosed) {
  AnsweringServer server(echo_target, two_connections());
  std::vector<LoopbackClient> busy;
  for (int i = 0; i < 2; ++i) {
    busy.emplace_back(server.port());
    ASSERT_TRUE(busy.back().send("GET /busy HTTP/1.1\r\nHost: h"));
  }
  std::this_thread::sleep_for(50ms);
  LoopbackClient refused(server.port());
  EXPECT_TRUE(refused.closed_by_server());

  for (auto& client : busy) {
    ASSERT_TRUE(client.send("\r\n\r\n"));
    EXPECT_TRUE(client.read_answer());
  }
}

TEST(HttpShutdown, ReceiveReportsTheEndAndTheListenerCloses) {
  auto server = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value());
  ASSERT_TRUE(server);
  const auto port = server->port();
  EXPECT_NE(port, 0);
  std::thread answering([&] { EXPECT_FALSE(http::receive_request(*server)); });
  server->shutdown_handle().shutdown();
  answering.join();
  EXPECT_FALSE(http::receive_request(*server));
  LoopbackClient late(port);
  EXPECT_FALSE(late.connected());
}

}  // namespace
}  // namespace testing_http
