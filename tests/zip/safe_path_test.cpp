// Which entry names are extracted, and where.
#include "zip/safe_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace orbelune::zip {
namespace {

using namespace std::string_view_literals;

struct SafePathCase {
  std::string_view name;
  std::optional<std::string_view> want;  // nothing: the entry is skipped
};

// Backslashes count as separators, "." and empty segments drop out, and ".." resolves within the
// name; a name naming the folder itself yields "". Names climbing above the folder, starting with
// a slash or backslash, starting with a letter and colon ("1:b" and "ab:c" stay), or holding a NUL
// byte are skipped.
constexpr SafePathCase safe_path_cases[] = {
    {"web/tour/index.html", "web/tour/index.html"},
    {"web\\tour\\index.html", "web/tour/index.html"},
    {"web/", "web"},
    {"a/../b.txt", "b.txt"},
    {"a/./b//c.txt", "a/b/c.txt"},
    {"./", ""},
    {".", ""},
    {"", ""},
    {"...", "..."},
    {"1:b", "1:b"},
    {"ab:c", "ab:c"},
    {"../evil.txt", std::nullopt},
    {"..\\evil.txt", std::nullopt},
    {"./../evil.txt", std::nullopt},
    {"a/../../evil.txt", std::nullopt},
    {"a/b/../../..", std::nullopt},
    {"/evil.txt", std::nullopt},
    {"\\evil.txt", std::nullopt},
    {"C:evil.txt", std::nullopt},
    {"c:\\evil.txt", std::nullopt},
    {"//server/share/evil.txt", std::nullopt},
    {"\\\\server\\share\\evil.txt", std::nullopt},
    {"nul\0.txt"sv, std::nullopt},
    {"\0"sv, std::nullopt},
};

TEST(SafeRelativePath, Table) {
  for (const auto& c : safe_path_cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto path = safe_relative_path(c.name);
    // Asserting presence first means *c.want is dereferenced only when both sides hold a path.
    ASSERT_EQ(path.has_value(), c.want.has_value());
    if (path) {
      // generic_string prints forward slashes, so expectations read the same on any platform.
      EXPECT_EQ(path->generic_string(), *c.want);
    }
  }
}

// A trailing slash or backslash marks a folder; "web/." ends in a dot and "" has no last
// character, so neither counts.
TEST(NamesFolder, Table) {
  EXPECT_TRUE(names_folder("web/"));
  EXPECT_TRUE(names_folder("web\\"));
  EXPECT_TRUE(names_folder("./"));
  EXPECT_FALSE(names_folder("web"));
  EXPECT_FALSE(names_folder("web/."));
  EXPECT_FALSE(names_folder(""));
}

}  // namespace
}  // namespace orbelune::zip
