// The open command through the host: the dispatcher, the task runtime and the answer.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "server/server_cells.h"
#include "support/stored_zip.h"

namespace orbelune::webhost::testing {
namespace {

// The viewer URL is expected to carry this port, so it is set before the host is built.
constexpr std::uint16_t kPort = 8765;

TEST(HandleInvoke, TakesOnlyTheOpenCommand) {
  // Near misses of the command name: a trailing blank or newline, other case, a missing byte, a
  // dash.
  for (const char* name : {"open_orbelune ", "OPEN_ORBELUNE", "open_orbelun", "open_orbelune\n", "open-orbelune"}) {
    SCOPED_TRACE(name);
    bool answered = false;
    CommandCall call{name, nlohmann::json::object(), kStartPage, "main", "main",
                     Responder(name, [&](Answer) { answered = true; })};
    // handle_invoke returns false for names it does not take and must neither answer nor drop the
    // responder.
    EXPECT_FALSE(handle_invoke(std::move(call)));
    EXPECT_TRUE(call.responder.pending());   // left for the host to reject
    EXPECT_FALSE(answered);
  }
}

TEST(OpenOrbelune, TwoCallsUnderWayAtOnceGetTwoFolders) {
  set_server_port(kPort);
  orbelune::testing::TempFolder folder;
  const auto package = folder.path() / "visite.orbelune";
  // A package holding project.json, whose name the reply must echo, and the tour's index.html.
  orbelune::testing::write_file(package, orbelune::testing::stored_zip({
                                             {"project.json", R"({"name":"Château"})"},
                                             {"web/tour/index.html", "<html><head></head></html>"},
                                         }));
  Host host;
  auto page = host.page(kStartPage);
  // Both go out before either answer is read: the dispatcher holds neither back.
  const auto first_id = page.send("open_orbelune", {{"path", package.string()}});
  const auto second_id = page.send("open_orbelune", {{"path", package.string()}});
  const auto first = page.wait_reply(first_id);
  const auto second = page.wait_reply(second_id);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->ok) << first->value.dump();
  ASSERT_TRUE(second->ok) << second->value.dump();

  std::vector<std::string> folders;
  for (const auto* reply : {&*first, &*second}) {
    // The keys keep the command's own order.
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply->value.items()) keys.push_back(key);
    // The reply object must list its keys in this order, not sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"viewer_url", "extraction_folder", "project_name"}));
    EXPECT_EQ(reply->value["project_name"], "Château");
    const std::string url = reply->value["viewer_url"];
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:8765/orbelune-")) << url;
    EXPECT_TRUE(url.ends_with("/web/tour/index.html")) << url;
    folders.push_back(reply->value["extraction_folder"]);
  }
  // The same package opened twice must be extracted into two different folders.
  EXPECT_NE(folders[0], folders[1]);
  for (const auto& extracted : folders) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(extracted) / "web" / "tour" / "index.html"));
    std::error_code ignored;
    // Cleanup; a failed removal is ignored so it cannot fail the test.
    std::filesystem::remove_all(extracted, ignored);
  }
}

}  // namespace
}  // namespace orbelune::webhost::testing
