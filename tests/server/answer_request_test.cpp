// Which file a target finds, and what the answer carries, without any socket.
#include "server/handle_request.h"

#include <gtest/gtest.h>

#include "served_tree.h"

namespace orbelune {
namespace {

using testing_server::body_of;
using testing_server::ServedTree;

// The same port appears in request_for's default Host header and in the expected
// Access-Control-Allow-Origin value.
constexpr std::uint16_t own_port = 4242;

// Builds a GET for target. Passing nothing as host leaves the Host header out entirely, which is
// not the same as an empty value.
http::Request request_for(std::string target, std::optional<std::string> host = "127.0.0.1:4242") {
  http::Request request;
  request.method = "GET";
  request.target = std::move(target);
  if (host) request.headers.push_back({"Host", *host});
  return request;
}

class AnswerRequest : public ::testing::Test {
 protected:
  // Every request is answered against the ServedTree's root and own_port; tests pass an opener
  // only to force a read failure.
  http::Response answer(const http::Request& request, FileOpener opener = nullptr) const {
    return answer_request(request, ServeSettings{m_tree.root(), own_port, opener});
  }
  ServedTree m_tree;
};

struct TargetCase {
  std::string_view name, target;
  int status;
  std::string_view body;
};

// The 404 body echoes the decoded target without its leading slashes. The cases show that targets
// are percent-decoded only when the result is UTF-8, and that repeated leading slashes and the
// query are dropped. "+" and "#" are kept as literal characters. Backslashes and escaped slashes
// act as separators, and ".." inside an extracted folder resolves. Anything outside a folder this
// process extracted into gives 404.
constexpr TargetCase target_cases[] = {
    {"tour_page", "/orbelune-1/web/index.html", 200, "<html>tour</html>"},
    {"many_slashes", "///orbelune-1/web/index.html", 200, "<html>tour</html>"},
    {"query_ignored", "/orbelune-1/web/index.html?v=3", 200, "<html>tour</html>"},
    {"escaped_space", "/orbelune-1/web/a%20b.txt", 200, "space"},
    {"plus_is_plus", "/orbelune-1/web/a+b.txt", 200, "plus"},
    {"hash_is_a_name", "/orbelune-1/web/a#b.txt", 200, "hash"},
    {"escaped_slashes", "/orbelune-1%2Fweb%2Findex.html", 200, "<html>tour</html>"},
    {"backslashes", "/orbelune-1\\web\\index.html", 200, "<html>tour</html>"},
    {"dot_dot_inside", "/orbelune-1/web/sub/../index.html", 200, "<html>tour</html>"},
    {"root", "/", 404, "Not found: "},
    {"folder", "/orbelune-1/web/sub", 404, "Not found: orbelune-1/web/sub"},
    {"folder_with_slash", "/orbelune-1/web/sub/", 404, "Not found: orbelune-1/web/sub/"},
    {"file_with_slash", "/orbelune-1/web/index.html/", 404, "Not found: orbelune-1/web/index.html/"},
    {"file_with_backslash", "/orbelune-1/web/index.html%5C", 404, "Not found: orbelune-1/web/index.html\\"},
    {"extraction_folder_itself", "/orbelune-1", 404, "Not found: orbelune-1"},
    {"missing", "/orbelune-1/web/nope.html", 404, "Not found: orbelune-1/web/nope.html"},
    {"not_utf8_stays_undecoded", "/orbelune-1/web/a%20b%FF.txt", 404, "Not found: orbelune-1/web/a%20b%FF.txt"},
    {"climbs_out", "/orbelune-1/../../etc/passwd", 404, "Not found: orbelune-1/../../etc/passwd"},
    {"escaped_root", "/%2Fetc/passwd", 404, "Not found: /etc/passwd"},
    {"escaped_backslash_root", "/%5Cetc", 404, "Not found: \\etc"},
    {"drive_prefix", "/C:/Windows/win.ini", 404, "Not found: C:/Windows/win.ini"},
    {"nul_in_name", "/orbelune-1/web/index.html%00.js", 404,
     std::string_view("Not found: orbelune-1/web/index.html\0.js", 40)},
    // Only folders this process extracted into are served, even below the root.
    {"folder_not_extracted_here", "/other/secret.txt", 404, "Not found: other/secret.txt"},
    {"file_loose_in_root", "/loose.txt", 404, "Not found: loose.txt"},
    {"dot_dot_into_other_folder", "/orbelune-1/../other/secret.txt", 404, "Not found: orbelune-1/../other/secret.txt"},
};

TEST_F(AnswerRequest, Targets) {
  for (const auto& c : target_cases) {
    SCOPED_TRACE(c.name);
    const auto response = answer(request_for(std::string(c.target)));
    EXPECT_EQ(response.status, static_cast<unsigned>(c.status));
    EXPECT_EQ(body_of(response), c.body);
  }
}

TEST_F(AnswerRequest, FoundFileHeaders) {
  // The upper-case ".JS" extension still maps to the JavaScript type.
  const auto response = answer(request_for("/orbelune-1/web/x.JS"));
  ASSERT_EQ(response.status, 200u);
  // Exactly two headers, in this order: the type, then the origin built from own_port.
  ASSERT_EQ(response.headers.size(), 2u);
  EXPECT_EQ(response.headers[0].name, "Content-Type");
  EXPECT_EQ(response.headers[0].value, "application/javascript; charset=utf-8");
  EXPECT_EQ(response.headers[1].name, "Access-Control-Allow-Origin");
  EXPECT_EQ(response.headers[1].value, "http://127.0.0.1:4242");
}

TEST_F(AnswerRequest, NotFoundIsPlainTextOnly) {
  const auto response = answer(request_for("/orbelune-1/missing"));
  // A not-found answer carries only its content type, with no Access-Control-Allow-Origin header.
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].name, "Content-Type");
  EXPECT_EQ(response.headers[0].value, "text/plain; charset=UTF-8");
}

// Always fails, so the request path reaches the read-failure branch even though the file exists in
// the tree.
std::expected<ServedFile, FileProblem> failing_opener(const std::string&) {
  return std::unexpected(FileProblem::ReadFailed);
}

TEST_F(AnswerRequest, ReadFailureIsServerError) {
  const auto response = answer(request_for("/orbelune-1/web/index.html"), failing_opener);
  EXPECT_EQ(response.status, 500u);
  EXPECT_EQ(response.body, "read error");
  ASSERT_EQ(response.headers.size(), 1u);
  EXPECT_EQ(response.headers[0].value, "text/plain; charset=UTF-8");
}

struct HostCase {
  std::string_view name;
  std::optional<std::string_view> host;
  bool served;
};

constexpr HostCase host_cases[] = {
    {"loopback_address", "127.0.0.1:4242", true},
    {"localhost", "localhost:4242", true},
    {"localhost_any_case", "LocalHost:4242", true},
    {"no_host", std::nullopt, false},
    {"other_port", "127.0.0.1:4243", false},
    {"no_port", "127.0.0.1", false},
    {"localhost_no_port", "localhost", false},
    {"rebound_name", "tour.example.com:4242", false},
    {"suffix_after_port", "127.0.0.1:4242.example.com", false},
    {"other_loopback_form", "127.1:4242", false},
};

TEST_F(AnswerRequest, OnlyItsOwnHostIsServed) {
  for (const auto& c : host_cases) {
    SCOPED_TRACE(c.name);
    const auto host = c.host ? std::optional<std::string>(std::string(*c.host)) : std::nullopt;
    // The query "?x" is dropped before lookup, so the refusal message shows the bare path.
    const auto response = answer(request_for("/orbelune-1/web/index.html?x", host));
    EXPECT_EQ(response.status, c.served ? 200u : 404u);
    if (!c.served) {
      EXPECT_EQ(response.body, "Not found: orbelune-1/web/index.html");
    }
  }
}

}  // namespace
}  // namespace orbelune
