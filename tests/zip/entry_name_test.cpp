// Name decoding: UTF-8 with replacement, code page 437, the Unicode Path extra field.
#include "zip/entry_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zip/crc32.h"

namespace orbelune::zip {
namespace {

using namespace std::string_view_literals;

// Views the text's bytes as unsigned bytes without copying, so the view is only valid while the
// text lives.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct DecodeCase {
  std::string_view name, input, want;
};

// Where a bad sequence is replaced, the want column shows how many marker sequences each case
// yields: one for a cut sequence, but one per byte for the overlong, surrogate and above-maximum
// forms.
constexpr DecodeCase utf8_cases[] = {
    {"ascii", "web/index.html", "web/index.html"},
    {"two_to_four_bytes", "caf\xc3\xa9 \xe4\xb8\x96 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe4\xb8\x96 \xf0\x9f\x98\x80"},
    {"lone_continuation", "a\x80z", "a\xef\xbf\xbdz"},
    {"invalid_lead", "a\xffz", "a\xef\xbf\xbdz"},
    {"truncated_sequence_is_one", "a\xe4\xb8z", "a\xef\xbf\xbdz"},
    {"truncated_at_end", "a\xf0\x9f\x98", "a\xef\xbf\xbd"},
    {"overlong_is_two", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"surrogate_is_three", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"above_max", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"max_code_point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"nul_kept", "a\0b"sv, "a\0b"sv},
};

TEST(DecodeUtf8Lossy, Table) {
  for (const auto& c : utf8_cases) {
    // Names the failing row, since every row's check shares the one line below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(bytes(c.input)), c.want);
  }
}

// Bytes below 0x80 pass through unchanged, backslash included; each high byte maps to a multi-byte
// UTF-8 sequence, and the last row reads UTF-8 bytes as code page 437.
constexpr DecodeCase cp437_cases[] = {
    {"ascii_and_backslash", "web\\a~.txt", "web\\a~.txt"},
    {"accents", "caf\x82 \x80\x9a", "caf\xc3\xa9 \xc3\x87\xc3\x9c"},
    {"box_and_shade", "\xb0\xc9\xdb", "\xe2\x96\x91\xe2\x95\x94\xe2\x96\x88"},
    {"greek_and_maths", "\xe0\xe1\xe3\xf1\xfb", "\xce\xb1\xc3\x9f\xcf\x80\xc2\xb1\xe2\x88\x9a"},
    {"last_byte_is_nbsp", "\xff", "\xc2\xa0"},
    {"utf8_bytes_as_cp437", "\xe4\xb8\x96", "\xce\xa3\xe2\x95\x95\xc3\xbb"},
};

TEST(DecodeCp437, Table) {
  for (const auto& c : cp437_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_cp437(bytes(c.input)), c.want);
  }
}

// Lays out a little-endian extra field: 2-byte tag, 2-byte size of 5 plus the name length (one
// version byte and four CRC bytes), then the name; "x.txt" gives size 10 and a 14-byte field.
std::string unicode_path_field(std::uint8_t version, std::uint32_t crc, std::string_view name) {
  std::string field;
  const auto put = [&](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) field += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(0x7075, 2);
  put(static_cast<std::uint32_t>(5 + name.size()), 2);
  put(version, 1);
  put(crc, 4);
  field += name;
  return field;
}

TEST(DecodeEntryName, EncodingAndUnicodePathField) {
  const std::string raw = "caf\x82.txt";
  // The field's CRC must equal this CRC-32 of the raw name bytes; the stale row flips its low bit.
  const std::uint32_t raw_crc = update_crc32(0, bytes(raw));
  // The explicit length of 9 keeps the NUL size byte, which would end a plain C-string copy.
  const std::string other_field = std::string("UT\x05\x00\x03\x01\x02\x03\x04", 9);
  // The field's name replaces the raw one only at version 1, with a matching CRC and a whole
  // field; otherwise the raw bytes decode as code page 437, or as lossy UTF-8 when flag 0x800 is
  // set.
  struct Case {
    std::string_view name;
    std::uint16_t flags;
    std::string extra, want;
  } cases[] = {
      {"cp437_without_flag", 0, "", "caf\xc3\xa9.txt"},
      {"utf8_with_flag", 0x800, "", "caf\xef\xbf\xbd.txt"},
      {"field_replaces", 0, unicode_path_field(1, raw_crc, "\xe6\x97\xa5.txt"), "\xe6\x97\xa5.txt"},
      {"field_replaces_with_flag", 0x800, unicode_path_field(1, raw_crc, "x.txt"), "x.txt"},
      {"field_after_another", 0, other_field + unicode_path_field(1, raw_crc, "x.txt"), "x.txt"},
      {"field_invalid_utf8", 0, unicode_path_field(1, raw_crc, "x\xff"), "x\xef\xbf\xbd"},
      {"stale_crc_ignored", 0, unicode_path_field(1, raw_crc ^ 1, "x.txt"), "caf\xc3\xa9.txt"},
      {"unknown_version_ignored", 0, unicode_path_field(2, raw_crc, "x.txt"), "caf\xc3\xa9.txt"},
      {"cut_field_ignored", 0, unicode_path_field(1, raw_crc, "x.txt").substr(0, 8), "caf\xc3\xa9.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_entry_name(bytes(raw), c.flags, bytes(c.extra)), c.want);
  }
}

}  // namespace
}  // namespace orbelune::zip
