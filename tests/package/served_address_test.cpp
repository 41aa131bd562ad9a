// The address that an open answers with, asked of the real local server: whatever the tour
// folder's name, it is a valid address that answers with the tour page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "loopback_client.h"
#include "package/open_command.h"
#include "server/local_server.h"
#include "support/stored_zip.h"

namespace orbelune {
namespace {

using testing::stored_zip;
using testing::TempFolder;
using testing::write_file;

// The server takes the temporary directory as its root when it starts, once per process.
class ServedAddress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_temp = new TempFolder;
    ::setenv("TMPDIR", s_temp->path().c_str(), 1);
    ::testing::internal::CaptureStderr();  // the listening line
    const auto started = start_local_server();
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << started.error();
    s_port = *started;
  }
  static void TearDownTestSuite() { delete s_temp; }

  static inline TempFolder* s_temp = nullptr;
  static inline std::uint16_t s_port = 0;
  TempFolder m_packages;
};

// RFC 3986: a path holds only unreserved characters, sub-delimiters, ":", "@", "/" and escapes.
bool is_valid_url_path(std::string_view path) {
  return std::ranges::all_of(path, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@/%").find(c) != std::string_view::npos;
  });
}

TEST_F(ServedAddress, EveryTourFolderNameAnswersWithItsPage) {
  const std::string names[] = {
      "a#b",   "a?b",    "p%41",          "sp ace", "visite \xC3\xA9t\xC3\xA9", "a%2Fb", "100%",
      "\xE6\x97\xA5\xE6\x9C\xAC",  "a;b=c&d+e,f!g$h'i(j)k*l:m@n~o", "[x]{y}<z>|^`\"",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const std::string page = "<html><head></head><body>" + name + "</body></html>";
    const auto package = m_packages.path() / "tour.orbelune";
    write_file(package, stored_zip({{"web/" + name + "/index.html", page}}));
    const auto result = open_tour(package.string(), s_port);
    ASSERT_TRUE(result) << result.error();

    const std::string origin = "http://127.0.0.1:" + std::to_string(s_port);
    ASSERT_TRUE(result->viewer_url.starts_with(origin + "/")) << result->viewer_url;
    const std::string target = result->viewer_url.substr(origin.size());
    EXPECT_TRUE(is_valid_url_path(target)) << target;

    testing_http::LoopbackClient client(s_port);
    ASSERT_TRUE(client.send(testing_http::simple_request("GET", target, s_port)));
    const auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << target;
    EXPECT_NE(answer->body.find("<body>" + name + "</body>"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace orbelune
