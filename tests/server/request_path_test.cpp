// From target to request path.
#include "server/request_path.h"

#include <gtest/gtest.h>

namespace orbelune {
namespace {

struct TargetCase {
  std::string_view name, target, want;
};

// Leading slashes are dropped and the query is cut at the first question mark before decoding, so
// an escaped question mark or slash survives into the path. A hash is kept as part of the name,
// and a target whose decoding fails comes back undecoded.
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

}  // namespace
}  // namespace orbelune
