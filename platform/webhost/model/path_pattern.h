#pragma once
// Compiled glob patterns, matched against window and web-view labels.
//
// The syntax is the shell's: `*` matches any run of bytes (also empty), `?` exactly one byte,
// `[abc]`, `[a-z]` and `[!a-z]` (or `[^a-z]`) one byte of a set, and `\` takes the next byte
// literally. `**` is the same as `*`: labels have no separators. Matching is byte-wise and
// case-sensitive, and always covers the whole label.
#include <bitset>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::webhost {

// One step of a compiled pattern.
struct GlobToken {
  enum class Kind : std::uint8_t { Literal, AnyRun, AnyOne, Set };
  Kind kind = Kind::Literal;
  std::string literal;     // Kind::Literal: the bytes to match
  std::bitset<256> set;    // Kind::Set: the bytes that match
};

class PathPattern {
 public:
  // The pattern text as it was compiled.
  const std::string& text() const { return m_text; }

  // True when the whole of `label` matches the pattern.
  bool matches(std::string_view label) const;

  friend bool operator==(const PathPattern& left, const PathPattern& right) { return left.m_text == right.m_text; }

 private:
  friend std::expected<PathPattern, std::string> compile_path_pattern(std::string_view pattern);

  std::string m_text;
  std::vector<GlobToken> m_tokens;
};

// Compiles a glob pattern. Errors (as text): an unclosed `[`, an empty set `[]`, a range whose
// ends are out of order (`[z-a]`), or a trailing `\`.
std::expected<PathPattern, std::string> compile_path_pattern(std::string_view pattern);

}  // namespace orbelune::webhost
