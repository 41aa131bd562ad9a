// The percent-decoding rule, including the escapes it leaves alone.
#include "server/decode_percent_escapes.h"

#include <gtest/gtest.h>

namespace orbelune {
namespace {

// One row of the table: the input and the exact decoded bytes wanted, or, with ok false, a
// decoding that must fail; want is not checked when ok is false.
struct DecodeCase {
  std::string_view name, input, want;
  bool ok = true;
};

// Valid escapes in either hex case are decoded. A lone percent, a percent followed by fewer than
// two hex digits, and a plus are kept as they are. A result that is not valid UTF-8 fails the
// whole input.
constexpr DecodeCase decode_cases[] = {
    {"plain", "a.html", "a.html"},
    {"space", "a%20b", "a b"},
    {"both_cases", "%2f%2F%4a%4A", "//JJ"},
    {"plus_kept", "a+b", "a+b"},
    {"percent_before_escape", "%%41", "%A"},
    {"second_digit_bad", "%4%41", "%4A"},
    {"no_hex", "%ZZ", "%ZZ"},
    {"first_hex_second_not", "%4Z", "%4Z"},
    {"percent_at_end", "abc%", "abc%"},
    {"one_char_after_percent", "abc%4", "abc%4"},
    {"utf8_escapes", "%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
    {"raw_utf8_kept", "\xC3\xA9", "\xC3\xA9"},
    {"not_utf8", "%FF", "", false},
    {"truncated_sequence", "%C3", "", false},
    {"overlong_slash", "%C0%AF", "", false},
    {"surrogate", "%ED%A0%80", "", false},
    {"nul_byte", "a%00b", std::string_view("a\0b", 3)},
};

TEST(DecodePercentEscapes, Table) {
  for (const auto& c : decode_cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_percent_escapes(c.input);
    // ASSERT ends the test on a wrong outcome, so *decoded below is never read from an empty
    // result.
    ASSERT_EQ(decoded.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*decoded, c.want);
    }
  }
}

}  // namespace
}  // namespace orbelune
