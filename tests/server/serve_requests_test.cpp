// The server thread's loop over real sockets: what a client on loopback gets.
#include "server/serve_requests.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "loopback_client.h"
#include "served_tree.h"
#include "server/server_cells.h"

namespace orbelune {
namespace {

using testing_http::LoopbackClient;
using testing_http::simple_request;
using testing_server::ServedTree;
using namespace std::chrono_literals;

// SERVER_ROOT is written once per process, so every test shares one tree.
const ServedTree& shared_tree() {
  static const ServedTree tree;
  // The comma expression makes set_server_root the initializer of a static, so it runs once per
  // process, after the tree exists.
  static const bool rooted = (set_server_root(tree.root()), true);
  (void)rooted;
  return tree;
}

// Each test gets its own server on a fresh loopback port, run by serve_requests on a background
// thread; the constructor starts it and the destructor stops it.
class ServeRequests : public ::testing::Test {
 protected:
  ServeRequests() {
    shared_tree();
    // Port 0 lets the system pick a free port, which port() then reports.
    auto server = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value()).value();
    m_port = server.port();
    // The shutdown handle is taken before the server is moved into the thread, because the fixture
    // cannot reach the server object after that.
    m_shutdown = std::make_unique<http::ShutdownHandle>(server.shutdown_handle());
    m_thread = std::thread([server = std::move(server)]() mutable { serve_requests(std::move(server)); });
  }
  // Shutdown is requested before join, which waits for serve_requests to return on the thread.
  ~ServeRequests() override {
    m_shutdown->shutdown();
    m_thread.join();
  }

  // Opens a fresh connection for each call; nullopt means the send failed. read_answer is told
  // when the method is HEAD, since that answer carries a length header but no body.
  std::optional<testing_http::ParsedAnswer> fetch(std::string_view method, std::string_view target,
                                                  std::string_view extra = "") {
    LoopbackClient client(m_port);
    if (!client.send(simple_request(method, target, m_port, extra))) return std::nullopt;
    return client.read_answer(method == "HEAD");
  }

  std::uint16_t m_port = 0;
  std::unique_ptr<http::ShutdownHandle> m_shutdown;
  std::thread m_thread;
};

// The header names are checked in their exact order, and the allowed origin is the server's own
// loopback origin with its port.
TEST_F(ServeRequests, TourPageWithItsHeaders) {
  const auto answer = fetch("GET", "/orbelune-1/web/index.html");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "<html>tour</html>");
  EXPECT_EQ(answer->header_names(), (std::vector<std::string>{"Server", "Date", "Content-Type",
                                                              "Access-Control-Allow-Origin", "Content-Length"}));
  EXPECT_EQ(answer->header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(answer->header("Access-Control-Allow-Origin"), "http://127.0.0.1:" + std::to_string(m_port));
}

TEST_F(ServeRequests, EveryMethodGetsTheFile) {
  // Methods other than GET and HEAD get the file too, and the plus in the target stays literal,
  // naming a+b.txt.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
    SCOPED_TRACE(method);
    const auto answer = fetch(method, "/orbelune-1/web/a+b.txt");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "plus");
  }
  const auto head = fetch("HEAD", "/orbelune-1/web/a+b.txt");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Length"), "4");
  EXPECT_EQ(head->body, "");
}

// A Range header still gets a whole 200 answer, and big.mp4 (40000 bytes) is framed as chunked
// rather than with a length.
TEST_F(ServeRequests, RangeIsIgnoredAndLargeFilesGoChunked) {
  const auto answer = fetch("GET", "/orbelune-1/web/big.mp4", "Range: bytes=0-99\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(answer->chunked);
  EXPECT_EQ(answer->header("Content-Type"), "video/mp4");
  EXPECT_EQ(answer->body, testing_server::big_content());
}

// The root maps to an empty request path, so the 404 body ends right after the colon; error
// answers carry no CORS header.
TEST_F(ServeRequests, NotFoundOverTheWire) {
  const auto answer = fetch("GET", "/");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->body, "Not found: ");
  EXPECT_EQ(answer->header("Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_FALSE(answer->header("Access-Control-Allow-Origin"));
}

// A Host that is not the loopback address gets a 404 even for an existing file, and the body names
// the decoded path.
TEST_F(ServeRequests, ForeignHostIsNotServed) {
  LoopbackClient client(m_port);
  ASSERT_TRUE(client.send("GET /orbelune-1/web/index.html HTTP/1.1\r\nHost: rebound.example:" +
                          std::to_string(m_port) + "\r\n\r\n"));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->body, "Not found: orbelune-1/web/index.html");
}

// This client closes when the block ends, without reading its answer; the next request must still
// be served.
TEST_F(ServeRequests, ClientGoneMidAnswerDoesNotStopTheServer) {
  {
    LoopbackClient leaving(m_port, 4096);
    ASSERT_TRUE(leaving.send(simple_request("GET", "/orbelune-1/web/big.mp4", m_port)));
  }
  const auto answer = fetch("GET", "/orbelune-1/web/index.html");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

// A file in the served tree for one test, sparse so that its size costs no disk.
class SparseFile {
 public:
  // Creating an empty file and then growing it leaves a hole, so no data blocks are written for
  // the size.
  SparseFile(const std::filesystem::path& path, std::uintmax_t size) : m_path(path) {
    std::ofstream(path).flush();
    std::filesystem::resize_file(path, size);
  }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;
  ~SparseFile() {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }

 private:
  std::filesystem::path m_path;
};

// On Linux, ru_maxrss is in KiB and only grows, so a difference measures a new peak.
long peak_resident_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(ServeRequests, LargeFileIsSentFromDiskWithBoundedMemory) {
  // 512 << 20 = 536870912, the Content-Length checked below.
  constexpr std::uint64_t size = std::uint64_t{512} << 20;
  const SparseFile huge(shared_tree().root() / "orbelune-1/web/huge.mp4", size);
  const long peak_before = peak_resident_kib();

  LoopbackClient client(m_port);
  // An HTTP/1.0 request gets a body framed by Content-Length, which the client counts until the
  // server closes.
  ASSERT_TRUE(client.send(simple_request("GET", "/orbelune-1/web/huge.mp4", m_port, "", "HTTP/1.0")));
  const auto answer = client.count_until_close(60s);
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200 OK\r\n")) << answer.head;
  EXPECT_NE(answer.head.find("\r\nContent-Length: 536870912\r\n"), std::string::npos) << answer.head;
  EXPECT_EQ(answer.body_bytes, size);
  // Server and client share this process, so the growth of its peak covers both while 512 MiB
  // passes through.
  EXPECT_LT(peak_resident_kib() - peak_before, 64 * 1024);

  // For this HTTP/1.1 request, the same file is framed as chunked, with no body sent for HEAD.
  const auto head = fetch("HEAD", "/orbelune-1/web/huge.mp4");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(head->body, "");
}

// The request version chooses the framing, and framing is the header line that must appear in the
// answer.
struct ShrinkCase {
  const char* name;
  const char* version;
  const char* framing;
};

// Lets gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const ShrinkCase& c, std::ostream* out) { *out << c.name; }

class ServeShrinkingFile : public ServeRequests, public ::testing::WithParamInterface<ShrinkCase> {};

// Once the head promised the file's size, a file that shrinks can only break the answer: the
// client must never take a short body for a whole one.
TEST_P(ServeShrinkingFile, EndsTheConnectionWithoutCompletingTheBody) {
  const ShrinkCase& c = GetParam();
  const auto path = shared_tree().root() / "orbelune-1/web/shrinking.mp4";
  // 64u << 20 = 67108864, the Content-Length expected in the HTTP/1.0 case.
  const SparseFile shrinking(path, 64u << 20);
  LoopbackClient client(m_port, 4096);
  ASSERT_TRUE(client.send(simple_request("GET", "/orbelune-1/web/shrinking.mp4", m_port, "", c.version)));
  // Once the head has come, the server is held in the middle of the body by a client that reads
  // slowly: far more than one socket's buffers is still to come.
  ASSERT_FALSE(client.silent_for(10s));
  // The file shrinks to 1 MiB while the server is partway through the body.
  std::filesystem::resize_file(path, 1u << 20);

  const std::string received = client.read_until_close(20s);
  EXPECT_TRUE(received.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(received.find(c.framing), std::string::npos);
  // The answer must stay short of the promised size, and a chunked answer must lack the final
  // zero-size chunk, so the client can tell it is incomplete.
  EXPECT_LT(received.size(), std::size_t{64} << 20);
  EXPECT_FALSE(received.ends_with("\r\n0\r\n\r\n"));

  const auto after = fetch("GET", "/orbelune-1/web/index.html");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

const ShrinkCase shrink_cases[] = {
    {"chunked", "HTTP/1.1", "\r\nTransfer-Encoding: chunked\r\n"},
    {"content_length", "HTTP/1.0", "\r\nContent-Length: 67108864\r\n"},
};

// Each instance takes its case's name as its test suffix.
INSTANTIATE_TEST_SUITE_P(Cases, ServeShrinkingFile, ::testing::ValuesIn(shrink_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbelune
