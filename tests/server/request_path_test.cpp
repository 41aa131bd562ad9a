// From target to request path, and which request paths stay inside the root.
#include "server/request_path.h"

#include <gtest/gtest.h>

namespace orbelune {
namespace {

struct TargetCase {
  std::string_view name, target, want;
};

constexpr TargetCase target_cases[] = {
    {"root", "/", ""},
    {"empty", "", ""},
    {"one_slash", "/a/b.html", "a/b.html"},
    {"many_slashes", "///a/b.html", "a/b.html"},
    {"query_cut", "/a.html?x=1?y", "a.html"},
    {"only_query", "/?x", ""},
    {"hash_kept", "/a#b.html", "a#b.html"},
    {"decoded", "/a%20b/c%2Fd", "a b/c/d"},
    {"escaped_slash_survives", "/%2Fetc/passwd", "/etc/passwd"},
    {"plus_kept", "/a+b", "a+b"},
    {"query_not_decoded_first", "/a%3Fb?c", "a?b"},
    {"not_utf8_undecoded", "/x%20y%FF", "x%20y%FF"},
};

TEST(RequestPathFromTarget, Table) {
  for (const auto& c : target_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(request_path_from_target(c.target), c.want);
  }
}

struct InsideCase {
  std::string_view name, path;
  std::optional<std::vector<std::string>> want;
};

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

TEST(ComponentsInsideRoot, Table) {
  for (const auto& c : inside_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(components_inside_root(c.path), c.want);
  }
}

}  // namespace
}  // namespace orbelune
