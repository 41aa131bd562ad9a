// How answers are framed and how long connections stay open.
#include <gtest/gtest.h>

#include <charconv>

#include "answering_server.h"
#include "loopback_client.h"

namespace testing_http {
namespace {

// Cycles through 23 letters, so a body that is cut short, shifted or padded no longer matches;
// size 3 gives "abc", which the follow-up request below relies on.
std::string patterned_body(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 23);
  return body;
}

// Target "/SIZE/STATUS": a body of SIZE bytes with that status and one header of the answer's own.
http::Response sized_answer(const http::Request& request) {
  // The target "/32768/200" loses its leading slash to become "32768/200"; the slash is then at 5,
  // so size reads "32768" and status reads "200".
  std::string_view target(request.target);
  target.remove_prefix(1);
  const auto slash = target.find('/');
  std::size_t size = 0;
  unsigned status = 200;
  std::from_chars(target.data(), target.data() + slash, size);
  std::from_chars(target.data() + slash + 1, target.data() + target.size(), status);
  // The header is added after the body is set, so the tests expect it third, after Server and Date
  // and before any framing header the server adds.
  http::Response response = http::bytes_response(patterned_body(size));
  response.status = status;
  http::add_header(response, http::make_header("X-Answer", "own"));
  return response;
}

// Which framing header an answer should carry; None means neither Content-Length nor
// Transfer-Encoding, and no body bytes.
enum class Framing { Length, Chunked, None };

struct FramingCase {
  const char* name;
  const char* method;
  const char* version;
  std::size_t size;
  unsigned status;
  Framing framing;
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

// 32767 and 32768 bytes straddle the size at which an HTTP/1.1 answer switches from Content-Length
// to chunked. HTTP/1.0 keeps Content-Length even at 100000 bytes, HEAD still announces the framing
// of the body it omits, and 204 and 304 carry neither header.
constexpr FramingCase framing_cases[] = {
    {"just_under_chunk_limit", "GET", "HTTP/1.1", 32767, 200, Framing::Length},
    {"at_chunk_limit", "GET", "HTTP/1.1", 32768, 200, Framing::Chunked},
    {"large_to_http10", "GET", "HTTP/1.0", 100000, 200, Framing::Length},
    {"empty_body", "GET", "HTTP/1.1", 0, 200, Framing::Length},
    {"head_small", "HEAD", "HTTP/1.1", 10, 200, Framing::Length},
    {"head_large", "HEAD", "HTTP/1.1", 40000, 200, Framing::Chunked},
    {"no_content", "GET", "HTTP/1.1", 5, 204, Framing::None},
    {"not_modified", "GET", "HTTP/1.1", 5, 304, Framing::None},
    {"not_found_text", "POST", "HTTP/1.1", 9, 404, Framing::Length},
};

class HttpFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(HttpFraming, HeadersAndBody) {
  const FramingCase& c = GetParam();
  AnsweringServer server(sized_answer);
  LoopbackClient client(server.port());
  // A HEAD answer has framing headers but no body, so the client is told not to wait for body
  // bytes.
  const bool head = std::string_view(c.method) == "HEAD";
  const std::string target = "/" + std::to_string(c.size) + "/" + std::to_string(c.status);
  const bool http10 = std::string_view(c.version) == "HTTP/1.0";
  ASSERT_TRUE(client.send(simple_request(c.method, target, server.port(), "", c.version)));
  const auto answer = client.read_answer(head);
  ASSERT_TRUE(answer);

  EXPECT_EQ(answer->status, static_cast<int>(c.status));
  std::vector<std::string> want_names{"Server", "Date", "X-Answer"};
  if (c.framing == Framing::Length) want_names.push_back("Content-Length");
  if (c.framing == Framing::Chunked) want_names.push_back("Transfer-Encoding");
  // HTTP/1.0 answers also carry Connection, last, because those connections close after one
  // answer.
  if (http10) want_names.push_back("Connection");
  EXPECT_EQ(answer->header_names(), want_names);
  if (c.framing == Framing::Length) {
    EXPECT_EQ(answer->header("Content-Length"), std::to_string(c.size));
  }
  // The echoed body must match byte for byte; for HEAD and bodiless statuses it must be empty.
  const bool body_expected = !head && c.framing != Framing::None;
  EXPECT_EQ(answer->body, body_expected ? patterned_body(c.size) : "");

  // No stray body bytes may follow: the next answer on the connection must start cleanly.
  if (http10) return;
  // "/3/200" asks for a three-byte body, which the pattern makes "abc"; leftover bytes from the
  // first answer would spoil the parse of this one.
  ASSERT_TRUE(client.send(simple_request("GET", "/3/200", server.port())));
  const auto next = client.read_answer();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
  EXPECT_EQ(next->body, "abc");
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpFraming, ::testing::ValuesIn(framing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpAnswer, StatusLineAndDate) {
  AnsweringServer server(sized_answer);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(simple_request("GET", "/1/404", server.port())));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->reason, "Not Found");
  const std::string date = answer->header("Date").value_or("");
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  ASSERT_EQ(date.size(), 29u) << date;
  // Checks the fixed layout of the date: the comma and space after the day name, and " GMT" as the
  // last four characters.
  EXPECT_EQ(date.substr(3, 2), ", ");
  EXPECT_EQ(date.substr(25), " GMT");
}

struct KeepAliveCase {
  const char* name;
  const char* version;
  const char* connection_lines;
  bool stays_open;
};

void PrintTo(const KeepAliveCase& c, std::ostream* out) { *out << c.name; }

// The close token is found case-insensitively anywhere in the list; an upgrade request also ends
// the connection, and HTTP/1.0 stays open only when it asks for keep-alive.
constexpr KeepAliveCase keep_alive_cases[] = {
    {"http11_default", "HTTP/1.1", "", true},
    {"http11_close", "HTTP/1.1", "Connection: close\r\n", false},
    {"http11_close_among_tokens", "HTTP/1.1", "Connection: keep-alive, Close\r\n", false},
    {"http11_upgrade", "HTTP/1.1", "Connection: Upgrade\r\nUpgrade: websocket\r\n", false},
    {"http10_default", "HTTP/1.0", "", false},
    {"http10_keep_alive", "HTTP/1.0", "Connection: keep-alive\r\n", true},
};

class HttpKeepAlive : public ::testing::TestWithParam<KeepAliveCase> {};

TEST_P(HttpKeepAlive, ConnectionStaysOpenOrCloses) {
  const KeepAliveCase& c = GetParam();
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send(simple_request("GET", "/first", server.port(), c.connection_lines, c.version)));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/first");
  // A closing answer must say so in its own Connection header and then the server must close the
  // socket.
  if (!c.stays_open) {
    EXPECT_EQ(answer->header("Connection"), "close");
    EXPECT_TRUE(client.closed_by_server());
    return;
  }
  // The same connection lines are sent again, so an HTTP/1.0 client still asks for keep-alive on
  // its second request.
  ASSERT_TRUE(client.send(simple_request("GET", "/second", server.port(), c.connection_lines, c.version)));
  const auto second = client.read_answer();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "/second");
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpKeepAlive, ::testing::ValuesIn(keep_alive_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpPipelining, AnswersComeInRequestOrder) {
  AnsweringServer server([](const http::Request& request) {
    // The first answer is the slowest and the largest: order must not depend on either.
    if (request.target == "/one") {
      std::this_thread::sleep_for(50ms);
      return http::bytes_response(std::string(100000, '1'));
    }
    return echo_target(request);
  });
  LoopbackClient client(server.port());
  const auto port = server.port();
  ASSERT_TRUE(client.send(simple_request("GET", "/one", port) + simple_request("HEAD", "/two", port) +
                          simple_request("GET", "/three", port)));
  const auto one = client.read_answer();
  // The HEAD answer still reports the length of the echoed "/two", which is 4, though no body
  // follows.
  const auto two = client.read_answer(true);
  const auto three = client.read_answer();
  ASSERT_TRUE(one && two && three);
  EXPECT_EQ(one->body, std::string(100000, '1'));
  EXPECT_EQ(two->header("Content-Length"), "4");
  EXPECT_EQ(three->body, "/three");
}

}  // namespace
}  // namespace testing_http
