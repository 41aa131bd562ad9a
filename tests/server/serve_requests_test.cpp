// The server thread's loop over real sockets: what a client on loopback gets.
#include "server/serve_requests.h"

#include <gtest/gtest.h>

#include <thread>

#include "loopback_client.h"
#include "served_tree.h"
#include "server/server_cells.h"

namespace orbelune {
namespace {

using testing_http::LoopbackClient;
using testing_http::simple_request;
using testing_server::ServedTree;

// SERVER_ROOT is written once per process, so every test shares one tree.
const ServedTree& shared_tree() {
  static const ServedTree tree;
  static const bool rooted = (set_server_root(tree.root()), true);
  (void)rooted;
  return tree;
}

class ServeRequests : public ::testing::Test {
 protected:
  ServeRequests() {
    shared_tree();
    auto server = http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value()).value();
    m_port = server.port();
    m_shutdown = std::make_unique<http::ShutdownHandle>(server.shutdown_handle());
    m_thread = std::thread([server = std::move(server)]() mutable { serve_requests(std::move(server)); });
  }
  ~ServeRequests() override {
    m_shutdown->shutdown();
    m_thread.join();
  }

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

TEST_F(ServeRequests, RangeIsIgnoredAndLargeFilesGoChunked) {
  const auto answer = fetch("GET", "/orbelune-1/web/big.mp4", "Range: bytes=0-99\r\n");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(answer->chunked);
  EXPECT_EQ(answer->header("Content-Type"), "video/mp4");
  EXPECT_EQ(answer->body, testing_server::big_content());
}

TEST_F(ServeRequests, NotFoundOverTheWire) {
  const auto answer = fetch("GET", "/");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->body, "Not found: ");
  EXPECT_EQ(answer->header("Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_FALSE(answer->header("Access-Control-Allow-Origin"));
}

TEST_F(ServeRequests, ForeignHostIsNotServed) {
  LoopbackClient client(m_port);
  ASSERT_TRUE(client.send("GET /orbelune-1/web/index.html HTTP/1.1\r\nHost: rebound.example:" +
                          std::to_string(m_port) + "\r\n\r\n"));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->body, "Not found: orbelune-1/web/index.html");
}

TEST_F(ServeRequests, ClientGoneMidAnswerDoesNotStopTheServer) {
  {
    LoopbackClient leaving(m_port, 4096);
    ASSERT_TRUE(leaving.send(simple_request("GET", "/orbelune-1/web/big.mp4", m_port)));
  }
  const auto answer = fetch("GET", "/orbelune-1/web/index.html");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

}  // namespace
}  // namespace orbelune
