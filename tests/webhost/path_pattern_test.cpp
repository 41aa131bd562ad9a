// Glob matching of window labels, and the patterns that do not compile.
#include "webhost/model/path_pattern.h"

#include <string>

#include <gtest/gtest.h>

namespace orbelune::webhost {
namespace {

struct MatchCase {
  std::string_view pattern, label;
  bool matches;
};
// Labels are matched whole and by case; "**" crosses '/', both "[!" and "[^" negate a set, a
// backslash makes the next character literal, and multi-byte text matches byte for byte.
constexpr MatchCase match_cases[] = {
    {"main", "main", true},
    {"main", "Main", false},        // case-sensitive
    {"main", "main2", false},       // the whole label, not a prefix
    {"main", "mai", false},
    {"", "", true},
    {"", "main", false},
    {"*", "", true},
    {"*", "any label", true},
    {"**", "a/b", true},
    {"m*n", "main", true},
    {"m*n", "mainx", false},
    {"m?in", "main", true},
    {"m?in", "min", false},
    {"[a-c]x", "bx", true},
    {"[a-c]x", "dx", false},
    {"[!a-c]x", "bx", false},
    {"[^a-c]x", "dx", true},
    {"a\\*b", "a*b", true},
    {"a\\*b", "axb", false},
    {"a*b*c", "abcbc", true},
    {"*a*b*c*", "xxaxxbxxcxx", true},
    {"*a*b*c", "abcab", false},
    {"window-*", "window-7", true},
    {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
};

TEST(PathPattern, MatchTable) {
  for (const MatchCase& c : match_cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.label));
    auto pattern = compile_path_pattern(c.pattern);
    // On a compile failure the error text is printed with the case.
    ASSERT_TRUE(pattern.has_value()) << pattern.error();
    // The compiled pattern keeps its source text unchanged.
    EXPECT_EQ(pattern->text(), c.pattern);
    EXPECT_EQ(pattern->matches(c.label), c.matches);
  }
}

TEST(PathPattern, ErrorTable) {
  // Refused: unclosed sets, empty sets and negated sets, a reversed range, and a trailing
  // backslash with nothing to escape.
  constexpr std::string_view bad_patterns[] = {"[abc", "[]", "[!]", "[z-a]x", "main\\", "a[b"};
  for (std::string_view text : bad_patterns) {
    SCOPED_TRACE(text);
    auto pattern = compile_path_pattern(text);
    ASSERT_FALSE(pattern.has_value());
    // The error message must quote the pattern that failed.
    EXPECT_NE(pattern.error().find(std::string(text)), std::string::npos) << pattern.error();
  }
}

// Many stars against a label that almost matches must not take exponential time.
TEST(PathPattern, StarRunsStayFast) {
  // Thirty stars then 'b' against 5000 'a': trying every split of the label among the stars would
  // never finish, so matching must stay linear enough to end quickly.
  const std::string text = std::string(30, '*') + "b";
  auto pattern = compile_path_pattern(text);
  ASSERT_TRUE(pattern.has_value());
  EXPECT_FALSE(pattern->matches(std::string(5000, 'a')));
  EXPECT_TRUE(pattern->matches(std::string(5000, 'a') + "b"));
}

}  // namespace
}  // namespace orbelune::webhost
