// Which outside paths stay inside their top folder, whichever separator they use.
#include "base/relative_path.h"

#include <gtest/gtest.h>

namespace orbelune::base {
namespace {

struct InsideCase {
  std::string_view name, path;
  std::optional<std::vector<std::string>> want;
};

// Each case gives the expected components, or nullopt when the path is refused. Refused paths are
// leading slashes or backslashes, drive letters in either case with or without a slash, and any
// ".." that climbs above the top. Names that merely contain dots, or a colon after the first
// component, are kept.
const InsideCase inside_cases[] = {
    {"plain", "a/b.html", std::vector<std::string>{"a", "b.html"}},
    {"backslash", "a\\b.html", std::vector<std::string>{"a", "b.html"}},
    {"dot_and_empty", "a/./b//c", std::vector<std::string>{"a", "b", "c"}},
    {"dot_dot_inside", "a/x/../b", std::vector<std::string>{"a", "b"}},
    {"dot_dot_back_to_root", "a/../b", std::vector<std::string>{"b"}},
    {"empty", "", std::vector<std::string>{}},
    {"leading_slash", "/etc/passwd", std::nullopt},
    {"leading_backslash", "\\server\\share", std::nullopt},
    {"drive", "C:/Windows", std::nullopt},
    {"drive_lower_no_slash", "c:x", std::nullopt},
    {"climbs", "../x", std::nullopt},
    {"climbs_later", "a/../../x", std::nullopt},
    {"climbs_backslash", "a\\..\\..\\x", std::nullopt},
    {"dots_in_name", "a/..b/c..", std::vector<std::string>{"a", "..b", "c.."}},
    {"colon_later", "a/C:b", std::vector<std::string>{"a", "C:b"}},
};

// All cases run in one test, so SCOPED_TRACE labels a failure with the case name and later cases
// still run.
TEST(ComponentsInsideTop, Table) {
  for (const auto& c : inside_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(components_inside_top(c.path), c.want);
  }
}

}  // namespace
}  // namespace orbelune::base
