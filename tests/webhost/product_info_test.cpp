// Semantic version parsing: the built-in version and the texts that are not versions.
#include "webhost/model/product_info.h"

#include <gtest/gtest.h>

namespace orbelune::webhost {
namespace {

struct GoodVersion {
  std::string_view text;
  // Expected fields: major, minor, patch, pre-release identifiers, build identifiers.
  SemanticVersion want;
};

TEST(ParseVersion, Good) {
  // Pre-release and build parts split on '.', and the largest 64-bit major, 18446744073709551615,
  // is still accepted.
  const GoodVersion cases[] = {
      {"1.1.0", {1, 1, 0, {}, {}}},
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
      {"1.2.3-0a.x-y", {1, 2, 3, {"0a", "x-y"}, {}}},
      {"1.2.3+build.007", {1, 2, 3, {}, {"build", "007"}}},  // build metadata may keep leading zeros
      {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, {"rc", "1"}, {"exp", "sha", "5114f85"}}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, {}, {}}},
  };
  for (const GoodVersion& c : cases) {
    SCOPED_TRACE(c.text);
    auto version = parse_version(c.text);
    ASSERT_TRUE(version.has_value()) << version.error();
    EXPECT_EQ(*version, c.want);
  }
}

TEST(ParseVersion, Bad) {
  // Refused: missing or extra core parts, leading zeros in numbers, surrounding blanks, empty
  // identifiers, '_', an empty pre-release or build part, and a major one past the 64-bit maximum.
  constexpr std::string_view cases[] = {
      "", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.x", " 1.2.3", "1.2.3 ", "1..3", "-1.2.3",
      "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "1.2.3+", "1.2.3+a..b", "18446744073709551616.0.0",
  };
  for (std::string_view text : cases) {
    SCOPED_TRACE(text);
    auto version = parse_version(text);
    ASSERT_FALSE(version.has_value());
    // Every refusal must carry a non-empty reason.
    EXPECT_FALSE(version.error().empty());
  }
}

}  // namespace
}  // namespace orbelune::webhost
