// A real start of the local server: the listening line, the two cells, and a served tour file.
#include "server/local_server.h"

#include <gtest/gtest.h>

#include "loopback_client.h"
#include "served_tree.h"
#include "server/server_cells.h"

namespace orbelune {
namespace {

TEST(StartLocalServer, ListensSetsTheCellsAndServes) {
  // The served tree lies in the real temporary directory, which becomes SERVER_ROOT.
  const testing_server::ServedTree tree;
  ASSERT_EQ(tree.root().parent_path(), std::filesystem::temp_directory_path());
  register_extraction_folder(tree.root());

  ::testing::internal::CaptureStderr();
  const auto port = start_local_server();
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(port) << port.error();
  EXPECT_EQ(diagnostics, "[Orbelune Viewer] Local HTTP server listening on 127.0.0.1:" + std::to_string(*port) + "\n");
  EXPECT_EQ(server_port(), *port);
  EXPECT_EQ(server_root(), std::filesystem::temp_directory_path());

  testing_http::LoopbackClient client(*port);
  const std::string target = "/" + tree.root().filename().string() + "/loose.txt";
  ASSERT_TRUE(client.send(testing_http::simple_request("GET", target, *port)));
  const auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "loose");
}

}  // namespace
}  // namespace orbelune
