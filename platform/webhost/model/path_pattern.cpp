// Compiles glob patterns into tokens and matches labels against them.
#include "webhost/model/path_pattern.h"

#include <cstddef>
#include <span>

namespace orbelune::webhost {
namespace {

using Kind = GlobToken::Kind;

// Reads the set that starts just after a `[` at `position`; leaves `position` after its `]`.
std::expected<std::bitset<256>, std::string> compile_set(std::string_view pattern, std::size_t& position) {
  std::bitset<256> set;
  bool negated = false;
  if (position < pattern.size() && (pattern[position] == '!' || pattern[position] == '^')) {
    negated = true;
    ++position;
  }
  bool empty = true;
  while (position < pattern.size() && pattern[position] != ']') {
    unsigned char first = static_cast<unsigned char>(pattern[position++]);
    if (first == '\\') {
      if (position == pattern.size()) break;
      first = static_cast<unsigned char>(pattern[position++]);
    }
    unsigned char last = first;
    if (position + 1 < pattern.size() && pattern[position] == '-' && pattern[position + 1] != ']') {
      last = static_cast<unsigned char>(pattern[position + 1]);
      position += 2;
      if (last < first) return std::unexpected("range out of order in set of pattern \"" + std::string(pattern) + "\"");
    }
    for (unsigned value = first; value <= last; ++value) set.set(value);
    empty = false;
  }
  if (position == pattern.size()) return std::unexpected("unclosed set in pattern \"" + std::string(pattern) + "\"");
  if (empty) return std::unexpected("empty set in pattern \"" + std::string(pattern) + "\"");
  ++position;  // the `]`
  return negated ? ~set : set;
}

void append_literal(std::vector<GlobToken>& tokens, char byte) {
  if (tokens.empty() || tokens.back().kind != Kind::Literal) tokens.push_back({Kind::Literal, {}, {}});
  tokens.back().literal.push_back(byte);
}

// Only the last `*` seen is ever retried: every other token matches a fixed number of bytes,
// so retrying an earlier star finds nothing the last one misses, and matching stays
// proportional to label length times pattern length, however many stars there are.
bool match_tokens(std::span<const GlobToken> tokens, std::string_view label);

}  // namespace

std::expected<PathPattern, std::string> compile_path_pattern(std::string_view pattern) {
  PathPattern compiled;
  compiled.m_text = std::string(pattern);
  std::vector<GlobToken>& tokens = compiled.m_tokens;
  std::size_t position = 0;
  while (position < pattern.size()) {
    const char byte = pattern[position++];
    switch (byte) {
      case '*':
        if (tokens.empty() || tokens.back().kind != Kind::AnyRun) tokens.push_back({Kind::AnyRun, {}, {}});
        break;
      case '?':
        tokens.push_back({Kind::AnyOne, {}, {}});
        break;
      case '[': {
        auto set = compile_set(pattern, position);
        if (!set) return std::unexpected(set.error());
        tokens.push_back({Kind::Set, {}, *set});
        break;
      }
      case '\\':
        if (position == pattern.size()) return std::unexpected("trailing escape in pattern \"" + std::string(pattern) + "\"");
        append_literal(tokens, pattern[position++]);
        break;
      default:
        append_literal(tokens, byte);
    }
  }
  return compiled;
}

namespace {

// Matches one token that consumes input at `position`; gives the position after it, or npos.
std::size_t match_one(const GlobToken& token, std::string_view label, std::size_t position) {
  switch (token.kind) {
    case Kind::Literal:
      return label.substr(position).starts_with(token.literal) ? position + token.literal.size() : std::string_view::npos;
    case Kind::AnyOne:
      return position < label.size() ? position + 1 : std::string_view::npos;
    case Kind::Set:
      return position < label.size() && token.set.test(static_cast<unsigned char>(label[position])) ? position + 1
                                                                                                     : std::string_view::npos;
    case Kind::AnyRun:
      return position;
  }
  return std::string_view::npos;
}

bool match_tokens(std::span<const GlobToken> tokens, std::string_view label) {
  std::size_t token_index = 0;
  std::size_t position = 0;
  std::size_t star_token = std::string_view::npos;  // the token after the last `*` seen
  std::size_t star_position = 0;                    // where that `*` stopped absorbing
  while (true) {
    if (token_index < tokens.size() && tokens[token_index].kind == Kind::AnyRun) {
      star_token = ++token_index;
      star_position = position;
      continue;
    }
    if (token_index == tokens.size() && position == label.size()) return true;
    if (token_index < tokens.size()) {
      const std::size_t next = match_one(tokens[token_index], label, position);
      if (next != std::string_view::npos) {
        position = next;
        ++token_index;
        continue;
      }
    }
    // Mismatch: let the last `*` absorb one more byte and retry from the token after it.
    if (star_token == std::string_view::npos || star_position == label.size()) return false;
    token_index = star_token;
    position = ++star_position;
  }
}

}  // namespace

bool PathPattern::matches(std::string_view label) const { return match_tokens(m_tokens, label); }

}  // namespace orbelune::webhost
