#pragma once
// The tour's display name from project.json's bytes, fed in pieces of any size: a strict JSON
// reader that keeps only the top-level "name" and the kinds of the open containers, so its memory
// is the same whatever the document holds.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace orbelune {

class ProjectNameScan {
 public:
  // Deeper nesting is refused.
  static constexpr std::size_t kMaxNesting = 128;
  // A longer name counts as no name. The name becomes a page title, of which a few hundred
  // characters already run off any screen; 64 KiB holds over 16,000 characters of any script.
  static constexpr std::size_t kMaxNameBytes = 64 * 1024;

  // The document's next bytes; a token may run across pieces.
  void feed(std::string_view piece);

  // True once no later byte can give the document a name, so reading may stop.
  bool failed() const { return m_state == State::failed; }

  // After the last piece: the string value of the top-level object's last member "name", if the
  // bytes are UTF-8 and exactly one JSON value (RFC 8259) followed by JSON white space only.
  std::optional<std::string> finish() &&;

 private:
  // The states up to after_value lie between tokens, where white space may come.
  enum class State : std::uint8_t {
    document,      // before the top-level value
    value,         // after ':', or after ',' in an array
    array_first,   // after '[': a value or ']'
    object_first,  // after '{': a key or '}'
    key,           // after ',' in an object
    colon,         // after a key
    after_value,   // ',' or the end of the innermost container; at the top, only white space
    string,
    escape,        // after a backslash
    hex,           // in the four digits of a \u escape
    low_backslash, // after a high surrogate's escape, which a low one's must follow
    low_u,
    literal,       // in true, false or null
    number,
    failed,
  };
  // What a string is to the reader.
  enum class Role : std::uint8_t { skipped, top_key, name };
  enum class NumberPart : std::uint8_t { minus, zero, integer, point, fraction, e, e_sign, exponent };

  const char* step(const char* at, const char* end);
  const char* string_run(const char* at, const char* end);
  void start_value(char c);
  void start_string(Role role, bool key);
  void end_string();
  void escaped(char c);
  void hex_digit(char c);
  void code_point(std::uint32_t code);
  void emit(std::string_view bytes);
  void open(bool array);
  void close(bool array);
  void after_comma();
  const char* number_run(const char* at, const char* end);
  bool number_byte(char c);
  void number_digit(char c, bool fraction);
  bool number_overflows() const;
  void fail() { m_state = State::failed; }

  base::Utf8Validator m_utf8;
  State m_state = State::document;

  std::bitset<kMaxNesting> m_is_array;  // per open container, outermost first
  std::size_t m_depth = 0;

  // The last top-level "name", and whether the value being read is that member's.
  std::optional<std::string> m_name;
  bool m_name_next = false;

  Role m_role = Role::skipped;
  bool m_in_key = false;
  std::string m_building;         // the name string so far
  bool m_too_long = false;
  std::size_t m_key_matched = 0;  // bytes of "name" that a top-level key has matched
  bool m_key_differs = false;
  std::uint32_t m_code = 0;       // the \u escape's value so far
  int m_hex_digits = 0;
  std::uint32_t m_high = 0;       // a high surrogate waiting for its low one

  std::string_view m_literal_rest;

  // A number needs only whether a double holds it (the library's parser refuses one that it does
  // not): its decimal exponent and how its leading digits compare with the least one that rounds
  // to infinity. Counts saturate far above what any file reaches.
  NumberPart m_number = NumberPart::minus;
  bool m_nonzero = false;             // a digit other than 0 has come
  bool m_nonzero_in_integer = false;  // it came before the point
  std::int64_t m_integer_digits = 0;  // from the first nonzero one
  std::int64_t m_fraction_zeros = 0;  // after the point, before the first nonzero digit
  std::int64_t m_exponent = 0;
  bool m_exponent_negative = false;
  std::size_t m_compared = 0;         // significant digits compared with the overflow threshold
  int m_order = 0;                    // how they compare: <0, 0, >0
};

}  // namespace orbelune
