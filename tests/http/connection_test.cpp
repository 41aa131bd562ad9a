// What a request looks like when it is handed over, and the requests the server answers itself.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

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
  EXPECT_EQ(requests[1].method, "DELETE");
  EXPECT_EQ(requests[1].version, 10u);
}

// A trailer may not stand in for a header field: whatever it says, the request keeps the header's
// fields alone.
TEST(HttpRequest, TrailerFieldsAreNotHeaderFields) {
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(
      "POST /t HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3\r\nabc\r\n0\r\nHost: b\r\nConnection: close\r\nX-Late: 1\r\n\r\n"));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_EQ(requests[0].headers.size(), 2u);
  EXPECT_EQ(http::find_header(requests[0], "Host"), "a");
  EXPECT_FALSE(http::find_header(requests[0], "X-Late"));
  // "Connection: close" came too late to count: the connection stays open.
  ASSERT_TRUE(client.send(simple_request("GET", "/again", server.port())));
  EXPECT_TRUE(client.read_answer());
}

// Chunked bodies are offered to the parser a header's length at a time; chunk lines that fall
// across those pieces must still be found in what was already read.
TEST(HttpRequest, ChunkedBodyFarAboveTheHeaderLimitIsReadThrough) {
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  std::string request = "POST /chunked HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 20; ++i) request += "1f3f;n=v\r\n" + std::string(0x1f3f, 'x') + "\r\n";
  request += "0\r\n\r\n" + simple_request("GET", "/next", server.port());
  ASSERT_TRUE(client.send(request));
  const auto first = client.read_answer();
  const auto second = client.read_answer();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "/chunked");
  EXPECT_EQ(second->body, "/next");
}

// However the bytes of a request are split between reads, it parses the same.
TEST(HttpRequest, SplitAnywhereParsesTheSame) {
  AnsweringServer server(echo_target);
  const std::string requests =
      "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
      "4;ext=1\r\nwxyz\r\n1\r\n!\r\n0\r\nX-Trailer: t\r\n\r\n"
      "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc";
  for (std::size_t split = 1; split < requests.size(); ++split) {
    SCOPED_TRACE(split);
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.send(std::string_view(requests).substr(0, split)));
    std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(client.send(std::string_view(requests).substr(split)));
    const auto first = client.read_answer();
    const auto second = client.read_answer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, "/a");
    EXPECT_EQ(second->body, "/b");
  }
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
    // Whole heads, sent alone: too short for the parser to read a version from.
    {"version_too_short", "GET / 10\r\n\r\n", 400, nullptr},
    {"version_one_letter", "GET / H\r\n\r\n", 400, nullptr},
    {"unknown_expectation", "PUT / HTTP/1.1\r\nExpect: 200-ok\r\nContent-Length: 1\r\n\r\nx", 417, nullptr},
    {"body_above_limit", "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", 413, nullptr},
    {"two_hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400, nullptr},
    {"header_above_limit", "GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431, nullptr},
    {"trailer_above_limit",
     "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: " + std::string(20000, 't') + "\r\n\r\n", 431,
     nullptr},
    {"chunk_extension_above_limit",
     "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;e=" + std::string(20000, 'e') + "\r\nx\r\n0\r\n\r\n", 431,
     nullptr},
    // Read as a body of no length, the coded body would be taken for the next request.
    {"coding_not_ending_in_chunked",
     "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nGET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n", 400, nullptr},
    {"chunked_not_last", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n", 400, nullptr},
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

// Once the parser has been offered the blank line, a head it cannot read is refused at once, at
// whichever byte the head was split.
TEST(HttpRefusal, HeadTooShortForAVersionHoweverItArrives) {
  AnsweringServer server(echo_target);
  const std::string head = "GET / 10\r\n\r\n";
  for (std::size_t split = 1; split < head.size(); ++split) {
    SCOPED_TRACE(split);
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.send(head.substr(0, split)));
    std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(client.send(head.substr(split)));
    const auto answer = client.read_answer(false, 2s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
  }
}

// The head of a refusal says how long its text is, but a HEAD request gets no text.
struct HeadRefusalCase {
  const char* name;
  std::string request;
  const char* status_line;
};

void PrintTo(const HeadRefusalCase& c, std::ostream* out) { *out << c.name; }

const HeadRefusalCase head_refusal_cases[] = {
    {"two_hosts", "HEAD / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
    {"body_above_limit", "HEAD / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", "HTTP/1.1 413 Payload Too Large\r\n"},
    {"unknown_expectation", "HEAD / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n", "HTTP/1.1 417 Expectation Failed\r\n"},
    {"header_above_limit", "HEAD / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n",
     "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
    {"start_line_above_limit", "HEAD /" + std::string(20000, 'p') + " HTTP/1.1\r\n\r\n",
     "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
    {"http20", "HEAD / HTTP/2.0\r\nHost: x\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported\r\n"},
};

class HttpHeadRefusal : public ::testing::TestWithParam<HeadRefusalCase> {};

TEST_P(HttpHeadRefusal, CarriesNoBody) {
  const HeadRefusalCase& c = GetParam();
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(c.request));
  const std::string received = client.read_until_close();
  EXPECT_TRUE(received.starts_with(c.status_line)) << received;
  EXPECT_NE(received.find("\r\nContent-Length: "), std::string::npos) << received;
  EXPECT_EQ(received.find("\r\n\r\n"), received.size() - 4) << received;
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpHeadRefusal, ::testing::ValuesIn(head_refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header limit counts every byte from the request line to the blank line, however the bytes
// arrive, and the fields are counted too.
std::string header_of_size(std::size_t size) {
  const std::string start = "GET /exact HTTP/1.1\r\nX-Fill: ";
  return start + std::string(size - start.size() - 4, 'f') + "\r\n\r\n";
}

std::string header_with_fields(std::size_t count) {
  std::string request = "GET /fields HTTP/1.1\r\n";
  for (std::size_t i = 0; i < count; ++i) request += "X-" + std::to_string(i) + ": v\r\n";
  return request + "\r\n";
}

TEST(HttpHeaderLimit, IsExactInBytesAndFields) {
  AnsweringServer server(echo_target);
  const http::Limits limits;
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"bytes_at_limit", header_of_size(limits.header_bytes), 200},
      {"one_byte_over", header_of_size(limits.header_bytes + 1), 431},
      {"fields_at_limit", header_with_fields(limits.header_fields), 200},
      {"one_field_over", header_with_fields(limits.header_fields + 1), 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.send(c.request));
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
  }
}

// Each chunk line and the trailer get the header's limit, counted from their own first byte: the
// CRLF ending the previous chunk's data and the last chunk's line are not theirs.
std::string chunked_post(std::string_view body) {
  return "POST /chunked HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(body);
}

std::string chunk_line_of_size(std::size_t size, char digit = '1') {
  return std::string(1, digit) + ";e=" + std::string(size - 6, 'e') + "\r\n";
}

std::string trailer_of_size(std::size_t size) { return "X-T: " + std::string(size - 9, 't') + "\r\n\r\n"; }

TEST(HttpChunkLimit, EachLineAndTrailerCountFromTheirOwnStart) {
  AnsweringServer server(echo_target);
  const std::size_t limit = http::Limits{}.header_bytes;
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"first_line_at_limit", chunk_line_of_size(limit) + "x\r\n0\r\n\r\n", 200},
      {"first_line_over", chunk_line_of_size(limit + 1) + "x\r\n0\r\n\r\n", 431},
      {"line_after_chunk_at_limit", "1\r\nx\r\n" + chunk_line_of_size(limit) + "x\r\n0\r\n\r\n", 200},
      {"line_after_chunk_over", "1\r\nx\r\n" + chunk_line_of_size(limit + 1) + "x\r\n0\r\n\r\n", 431},
      {"trailer_after_header_at_limit", "0\r\n" + trailer_of_size(limit), 200},
      {"trailer_after_header_over", "0\r\n" + trailer_of_size(limit + 1), 431},
      {"trailer_after_chunk_at_limit", "1\r\nx\r\n0\r\n" + trailer_of_size(limit), 200},
      {"trailer_after_chunk_over", "1\r\nx\r\n0\r\n" + trailer_of_size(limit + 1), 431},
      {"last_line_and_trailer_at_limit", "1\r\nx\r\n" + chunk_line_of_size(limit, '0') + trailer_of_size(limit), 200},
      {"last_line_over", "1\r\nx\r\n" + chunk_line_of_size(limit + 1, '0') + "\r\n", 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.send(chunked_post(c.body)));
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
  }
}

TEST(HttpExpect, ContinueLetsTheBodyCome) {
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send("PUT /up HTTP/1.1\r\nHost: h\r\nExpect: 100-Continue\r\nContent-Length: 4\r\n\r\n"));
  const auto interim = client.read_answer();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  ASSERT_TRUE(client.send("data"));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "/up");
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

// A request under way is never the one to go, even when its header is in and nothing of it waits
// in a buffer: its body is still coming, or its client waits for the interim answer's turn.
struct UnderWayCase {
  const char* name;
  const char* header;
  bool interim_answer;
};

void PrintTo(const UnderWayCase& c, std::ostream* out) { *out << c.name; }

constexpr UnderWayCase under_way_cases[] = {
    {"body_still_coming", "POST /under-way HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\n", false},
    {"waiting_after_continue",
     "POST /under-way HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n", true},
};

class HttpEviction : public ::testing::TestWithParam<UnderWayCase> {};

TEST_P(HttpEviction, SparesARequestUnderWay) {
  const UnderWayCase& c = GetParam();
  AnsweringServer server(echo_target, two_connections());
  LoopbackClient under_way(server.port());
  ASSERT_TRUE(under_way.send(c.header));
  if (c.interim_answer) {
    const auto interim = under_way.read_answer();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
  }
  std::this_thread::sleep_for(50ms);
  LoopbackClient idle(server.port());
  ASSERT_TRUE(idle.send(simple_request("GET", "/idle", server.port())));
  ASSERT_TRUE(idle.read_answer());

  LoopbackClient arriving(server.port());
  ASSERT_TRUE(arriving.send(simple_request("GET", "/arriving", server.port())));
  ASSERT_TRUE(arriving.read_answer());
  EXPECT_TRUE(idle.closed_by_server());

  ASSERT_TRUE(under_way.send("body"));
  const auto answer = under_way.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/under-way");
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpEviction, ::testing::ValuesIn(under_way_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A read can take a request out of the kernel at once while its handler waits behind an accept
// that reaches the limit. Here the first head fills a whole read, so the next read after its answer
// completes at once; meanwhile the listener has a new client waiting, and every other connection
// is under way or closing.
TEST(HttpEviction, SparesARequestAlreadyRead) {
  http::Limits limits;
  limits.connections = 3;
  AnsweringServer server(
      [](const http::Request& request) {
        if (request.target == "/hold") std::this_thread::sleep_for(300ms);
        return echo_target(request);
      },
      limits);
  std::vector<LoopbackClient> under_way;
  for (int i = 0; i < 2; ++i) {
    under_way.emplace_back(server.port());
    ASSERT_TRUE(under_way.back().send("GET /busy HTTP/1.1\r\nHost: h"));
  }
  std::this_thread::sleep_for(50ms);
  // While this answer holds the loop, the pipelining client and the next one arrive together.
  LoopbackClient holding(server.port());
  ASSERT_TRUE(holding.send(simple_request("GET", "/hold", server.port(), "", "HTTP/1.0")));
  std::this_thread::sleep_for(50ms);
  LoopbackClient pipelining(server.port());
  ASSERT_TRUE(pipelining.send(header_of_size(http::Limits{}.header_bytes) +
                              simple_request("GET", "/second", server.port())));
  LoopbackClient arriving(server.port());
  ASSERT_TRUE(holding.read_answer());

  const auto first = pipelining.read_answer();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "/exact");
  const auto second = pipelining.read_answer();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "/second");
}

// The server's connections with a descriptor, from the kernel's table: a socket closed by its
// owner has no inode any more. The table may list a socket twice while it changes, so each inode
// counts once.
std::size_t server_sockets(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  std::set<std::string> inodes;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    const auto colon = local.find(':');
    if (colon == std::string::npos || std::stoul(local.substr(colon + 1), nullptr, 16) != port) continue;
    if (state != "0A" && inode != "0") inodes.insert(inode);
  }
  return inodes.size();
}

// A refused connection keeps its descriptor while its refusal goes out and its client is drained;
// such connections count against the limit, and go first when it is reached.
TEST(HttpLimits, ClosingConnectionsCountAgainstTheLimit) {
  http::Limits limits;
  limits.connections = 8;
  AnsweringServer server(echo_target, limits);
  std::vector<LoopbackClient> refused;
  for (int i = 0; i < 40; ++i) {
    refused.emplace_back(server.port());
    ASSERT_TRUE(refused.back().send("\x01 not http\r\n\r\n"));
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(server_sockets(server.port()), 8u);

  LoopbackClient next(server.port());
  ASSERT_TRUE(next.send(simple_request("GET", "/next", server.port())));
  const auto answer = next.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/next");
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
