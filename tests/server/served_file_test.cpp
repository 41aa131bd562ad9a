// What counts as a servable file, and that looking never blocks on a FIFO.
#include "server/served_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "served_tree.h"

namespace orbelune {
namespace {

// Covers regular files, an empty file and a symlink to one, and names that must be refused: a
// dangling link, a missing name, a folder, a FIFO, and a name with an embedded NUL.
TEST(OpenServedFile, Table) {
  const testing_server::ServedTree tree;
  const auto web = tree.root() / "orbelune-1/web";
  std::filesystem::create_symlink(web / "a b.txt", web / "link.txt");
  std::filesystem::create_symlink(web / "gone.txt", web / "dangling.txt");
  // The FIFO has no writer, so a plain blocking open for reading would hang; the loop finishes
  // only if open_served_file does not block.
  ASSERT_EQ(::mkfifo((web / "pipe.txt").c_str(), 0600), 0);
  std::ofstream(web / "empty.txt").flush();

  struct Case {
    std::string name;
    std::optional<std::string> content;  // nothing: not a regular file
  };
  const Case cases[] = {
      {"a b.txt", "space"},
      {"big.mp4", testing_server::big_content()},
      {"empty.txt", ""},
      {"link.txt", "space"},
      {"dangling.txt", std::nullopt},
      {"missing.txt", std::nullopt},
      {"sub", std::nullopt},
      {"pipe.txt", std::nullopt},
      {std::string("a b.txt\0.js", 11), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = open_served_file((web / c.name).native());
    if (c.content) {
      ASSERT_TRUE(opened);
      ASSERT_EQ(opened->size, c.content->size());
      // Reads the content through file_response, so the check covers what an answer would actually
      // send.
      EXPECT_EQ(testing_server::body_of(http::file_response(std::move(opened->file), opened->size)), *c.content);
    } else {
      ASSERT_FALSE(opened);
      // Every refusal, including a missing file, reports NotRegularFile.
      EXPECT_EQ(opened.error(), FileProblem::NotRegularFile);
    }
  }
}

}  // namespace
}  // namespace orbelune
