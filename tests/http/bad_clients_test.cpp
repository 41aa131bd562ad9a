// Clients that stall must not keep the server from everyone else for long, and a large answer to
// one connection holds back the others, since one thread answers them all.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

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

// A header that keeps coming a byte at a time must not push the deadline out: it holds for the
// whole request, whatever the reads in between.
TEST(HttpBadClients, TricklingHeaderIsClosedAtTheDeadline) {
  http::Limits limits = short_timeouts();
  limits.header_bytes = 64 << 20;
  AnsweringServer server(echo_target, limits);
  LoopbackClient trickling(server.port());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(trickling.send("GET /trickle HTTP/1.1\r\nX-Slow: "));
  // Byte after byte, across the deadline and well past it, then nothing more.
  while (std::chrono::steady_clock::now() - start < 700ms) {
    if (!trickling.send("s")) break;
  }
  EXPECT_TRUE(trickling.closed_by_server(1s));
  EXPECT_EQ(server.handled(), 0);
}

// The loop cannot see what arrives while the thread writes an answer, so that time does not count
// against another client's wait: its request came well within the deadline.
TEST(HttpBadClients, RequestThatCameInTimeIsAnsweredAfterALongAnswerElsewhere) {
  const http::Limits limits = short_timeouts();
  AnsweringServer server(
      [](const http::Request& request) {
        if (request.target == "/hold") std::this_thread::sleep_for(700ms);
        return echo_target(request);
      },
      limits);
  LoopbackClient waiting(server.port());
  ASSERT_TRUE(waiting.send(simple_request("GET", "/first", server.port())));
  ASSERT_TRUE(waiting.read_answer());

  LoopbackClient holding(server.port());
  ASSERT_TRUE(holding.send(simple_request("GET", "/hold", server.port())));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(waiting.send(simple_request("GET", "/second", server.port())));

  ASSERT_TRUE(holding.read_answer(false, 3s));
  const auto answer = waiting.read_answer(false, 3s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/second");
  // A client that really is slow still has its deadline.
  EXPECT_TRUE(waiting.closed_by_server(3s));
}

// A client that reads slowly but steadily takes less than the kernel needs free to call the socket
// writable within the stall timeout; it must still get the whole answer.
enum class BodyKind { Memory, File };

struct SlowReaderCase {
  const char* name;
  BodyKind kind;
  std::size_t step_bytes;  // taken at each step, then a pause of `step_pause`
  std::chrono::milliseconds step_pause;
  std::chrono::milliseconds slow_for;  // then the rest as fast as it comes
};

void PrintTo(const SlowReaderCase& c, std::ostream* out) { *out << c.name; }

// About 1.6 MB/s: less than a third of the server's send buffer within the stall timeout. About
// 10 KB/s: on loopback the client's window opens again only every 64 KiB, several seconds apart,
// so the server's own queue shows no progress for many stall timeouts.
constexpr SlowReaderCase slow_reader_cases[] = {
    {"body_in_memory", BodyKind::Memory, 16 * 1024, 10ms, 20s},
    {"body_from_file", BodyKind::File, 16 * 1024, 10ms, 20s},
    {"kilobytes_a_second", BodyKind::Memory, 512, 50ms, 1500ms},
};

constexpr std::size_t slow_size = 8 * 1024 * 1024;

http::Response slow_body(BodyKind kind) {
  if (kind == BodyKind::Memory) return http::bytes_response(std::string(slow_size, 'S'));
  char path[] = "/tmp/orbelune-slow-XXXXXX";
  orbelune::base::UniqueFd file(::mkstemp(path));
  ::unlink(path);
  const std::string content(slow_size, 'S');
  if (::write(file.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
  return http::file_response(std::move(file), slow_size);
}

class HttpSlowReader : public ::testing::TestWithParam<SlowReaderCase> {};

TEST_P(HttpSlowReader, IsServedToTheEnd) {
  const BodyKind kind = GetParam().kind;
  http::Limits limits;
  limits.write_timeout = 200ms;
  AnsweringServer server([kind](const http::Request&) { return slow_body(kind); }, limits);
  LoopbackClient reader(server.port(), 128 * 1024);
  ASSERT_TRUE(reader.send(simple_request("GET", "/slow", server.port(), "", "HTTP/1.0")));
  std::uint64_t received = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 20s) {
    const bool slow = std::chrono::steady_clock::now() - start < GetParam().slow_for;
    const std::size_t got = reader.take_some(slow ? GetParam().step_bytes : 1 << 20, 1s);
    if (got == 0) break;
    received += got;
    if (slow) std::this_thread::sleep_for(GetParam().step_pause);
  }
  EXPECT_GT(received, slow_size);
  EXPECT_TRUE(server.send_errors().empty()) << server.send_errors().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpSlowReader, ::testing::ValuesIn(slow_reader_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The last chunk's end split over several reads once tripped an assertion inside the parser; these
// tests are built with assertions on.
TEST(HttpBadClients, LastChunkInPiecesIsParsed) {
  AnsweringServer server(echo_target);
  LoopbackClient client(server.port());
  ASSERT_TRUE(client.send("POST /pieces HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"));
  for (const char* piece : {"0\r\n", "\r", "\n"}) {
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(client.send(piece));
  }
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/pieces");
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
