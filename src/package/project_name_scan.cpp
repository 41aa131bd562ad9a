/*
 * Reads JSON as a state machine that takes one byte per step, or a whole run of white space, plain
 * string bytes or already decided number digits, so any token may stop at a piece's end and resume
 * with the next piece. feed runs the UTF-8 validator over each piece and calls step until the
 * piece ends or the state is failed. step dispatches on m_state to the string, escape, number and
 * container helpers. Only strings with the role top_key or name reach emit's matching and copying,
 * and finish gives the name only after the object closed with valid UTF-8.
 */
#include "package/project_name_scan.h"

#include <algorithm>
#include <utility>

namespace orbelune {
namespace {

// 2^1024 - 2^970, halfway between the largest double and 2^1024: the least decimal value that
// strtod rounds to infinity (ties go to the even neighbour, 2^1024), as 0.d1d2... x 10^309.
constexpr std::string_view kOverflow =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070963302864166"
    "9288791094655554785194040263065748867150582068190890200070838367627385484581771153176447573027006985557136695962"
    "2842914819860834936475292719074168444365510704342711559699508093042880177904174497792";
// With the exponent counted as in number_overflows, a number at 310 or above always overflows, one
// at 308 or below never does, and only 309 needs the digit comparison.
constexpr std::int64_t kOverflowExponent = 309;
// Ceiling for every counter here; even ten times it fits an int64_t, so each saturating update
// stays exact up to the min.
constexpr std::int64_t kSaturated = 1'000'000'000'000'000;  // 10^15

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes a string holds as they are: no quote, no backslash, no control character.
bool is_plain(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\'; }

// Adds one but never passes kSaturated, so a run of zeros of any length keeps the count finite.
void count(std::int64_t& counter) { counter = std::min(counter + 1, kSaturated); }

// Either case is accepted; -1 is turned into failure by hex_digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The validator sees each piece whole, since validity is asked for only in finish. When a byte
// ends a number, step returns that same byte, so this loop hands it to the new state.
void ProjectNameScan::feed(std::string_view piece) {
  if (failed()) return;
  m_utf8.feed(piece);
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end && !failed()) at = step(at, end);
}

// Only a closed top-level object leaves after_value at depth 0, because the document state takes
// nothing but '{'. An unfinished string, number or container fails here. The rvalue qualifier lets
// the name be moved out.
std::optional<std::string> ProjectNameScan::finish() && {
  if (m_state != State::after_value || m_depth != 0 || !m_utf8.valid()) return std::nullopt;
  return std::move(m_name);
}

// One byte, or a run of white space, of a string's plain bytes or of a number's digits; returns
// where it stopped. The byte that ends a number is left for the state after it.
const char* ProjectNameScan::step(const char* at, const char* end) {
  const char c = *at;
  // Inside a string or number, white space and punctuation are content or terminators, so these
  // states are handled before any separator logic.
  switch (m_state) {
    case State::string:
      return string_run(at, end);
    case State::number:
      return number_run(at, end);
    default:
      break;
  }
  if (m_state <= State::after_value && is_space(c)) {
    while (at < end && is_space(*at)) ++at;
    return at;
  }
  switch (m_state) {
    case State::document:
      // Only an object can hold a name; the rest need not be read.
      if (c == '{') {
        open(false);
      } else {
        fail();
      }
      break;
    case State::array_first:
      if (c == ']') {
        close(true);
        break;
      }
      [[fallthrough]];
    case State::value:
      start_value(c);
      break;
    case State::object_first:
      if (c == '}') {
        close(false);
        break;
      }
      [[fallthrough]];
    case State::key:
      if (c == '"') {
        // m_depth is 1 only inside the top-level object, so only its keys are matched against
        // "name".
        start_string(m_depth == 1 ? Role::top_key : Role::skipped, true);
      } else {
        fail();
      }
      break;
    case State::colon:
      if (c == ':') {
        m_state = State::value;
      } else {
        fail();
      }
      break;
    case State::after_value:
      // Depth 0 here means the top-level object has closed, so any further byte is trailing text,
      // and failing now stops the read.
      if (m_depth == 0) {
        fail();
      } else if (c == ',') {
        after_comma();
      } else if (c == '}' || c == ']') {
        close(c == ']');
      } else {
        fail();
      }
      break;
    case State::escape:
      escaped(c);
      break;
    case State::hex:
      hex_digit(c);
      break;
    case State::low_backslash:
      if (c == '\\') {
        m_state = State::low_u;
      } else {
        fail();
      }
      break;
    case State::low_u:
      if (c == 'u') {
        m_state = State::hex;
        m_code = 0;
        m_hex_digits = 0;
      } else {
        fail();
      }
      break;
    case State::literal:
      // m_literal_rest holds the bytes still due, such as "alse" after 'f', and shrinks by one per
      // step, so a literal split across pieces still matches.
      if (c != m_literal_rest.front()) {
        fail();
        break;
      }
      m_literal_rest.remove_prefix(1);
      if (m_literal_rest.empty()) m_state = State::after_value;
      break;
    default:
      fail();
      break;
  }
  // Every other state consumes exactly its one byte.
  return at + 1;
}

void ProjectNameScan::start_value(char c) {
  // The flag is cleared whatever the value is, so values nested inside a "name" object or array
  // are never taken as the name.
  const bool at_name = std::exchange(m_name_next, false);
  if (c == '"') {
    start_string(at_name ? Role::name : Role::skipped, false);
    return;
  }
  // A "name" that is no string replaces an earlier string one.
  if (at_name) m_name.reset();
  switch (c) {
    case '{':
      open(false);
      return;
    case '[':
      open(true);
      return;
    case 't':
      m_literal_rest = "rue";
      break;
    case 'f':
      m_literal_rest = "alse";
      break;
    case 'n':
      m_literal_rest = "ull";
      break;
    default:
      if (c != '-' && !is_digit(c)) {
        fail();
        return;
      }
      m_state = State::number;
      m_number = NumberPart::minus;
      // One scan reads many numbers, so every number field is reset here.
      m_nonzero = m_nonzero_in_integer = m_exponent_negative = false;
      m_integer_digits = m_fraction_zeros = m_exponent = 0;
      m_compared = 0;
      m_order = 0;
      // This byte is not seen again, so a first digit is fed now; a '-' only leaves the number in
      // its minus part.
      if (c != '-') number_byte(c);
      return;
  }
  m_state = State::literal;
}

void ProjectNameScan::open(bool array) {
  // Checked before the write below, so m_is_array is indexed only from 0 to 127.
  if (m_depth == kMaxNesting) {
    fail();
    return;
  }
  m_is_array[m_depth++] = array;
  m_state = array ? State::array_first : State::object_first;
}

void ProjectNameScan::close(bool array) {
  // A bracket of the wrong kind, as in "[}", fails.
  if (m_depth == 0 || m_is_array[m_depth - 1] != array) {
    fail();
    return;
  }
  --m_depth;
  m_state = State::after_value;
}

// Reached only from after_value with m_depth nonzero, so the index is in range.
void ProjectNameScan::after_comma() { m_state = m_is_array[m_depth - 1] ? State::value : State::key; }

void ProjectNameScan::start_string(Role role, bool key) {
  m_state = State::string;
  m_role = role;
  m_in_key = key;
  m_key_matched = 0;
  m_key_differs = false;
  m_too_long = false;
  m_building.clear();
}

void ProjectNameScan::end_string() {
  if (m_in_key) {
    // Only exactly four matching bytes make the key "name": "nam" stops at 3, and "names" sets
    // m_key_differs. Nested keys leave the flag as start_value cleared it.
    if (m_role == Role::top_key) m_name_next = !m_key_differs && m_key_matched == 4;
    m_state = State::colon;
    return;
  }
  if (m_role == Role::name) {
    if (m_too_long) {
      // A too-long name also removes any earlier one, since the last "name" decides.
      m_name.reset();
    } else {
      m_name = std::move(m_building);
    }
    // Resets the moved-from string and drops any capacity it kept.
    m_building = std::string();
  }
  m_state = State::after_value;
}

const char* ProjectNameScan::string_run(const char* at, const char* end) {
  const char* const start = at;
  while (at < end && is_plain(*at)) ++at;
  // Bytes of 0x80 and above pass as plain; the validator judges their UTF-8 form.
  if (at != start) emit({start, static_cast<std::size_t>(at - start)});
  if (at == end) return at;
  if (*at == '"') {
    end_string();
  } else if (*at == '\\') {
    m_state = State::escape;
  } else {
    fail();  // a control character
  }
  return at + 1;
}

void ProjectNameScan::escaped(char c) {
  char byte;
  switch (c) {
    case '"':
    case '\\':
    case '/':
      byte = c;
      break;
    case 'b':
      byte = '\b';
      break;
    case 'f':
      byte = '\f';
      break;
    case 'n':
      byte = '\n';
      break;
    case 'r':
      byte = '\r';
      break;
    case 't':
      byte = '\t';
      break;
    case 'u':
      m_state = State::hex;
      m_code = 0;
      m_hex_digits = 0;
      return;
    default:
      fail();
      return;
  }
  emit({&byte, 1});
  m_state = State::string;
}

void ProjectNameScan::hex_digit(char c) {
  const int value = hex_value(c);
  if (value < 0) {
    fail();
    return;
  }
  m_code = m_code * 16 + static_cast<std::uint32_t>(value);
  if (++m_hex_digits < 4) return;
  const bool low = m_code >= 0xDC00 && m_code <= 0xDFFF;
  if (m_high != 0) {
    if (!low) {
      fail();
      return;
    }
    code_point(0x10000 + ((m_high - 0xD800) << 10) + (m_code - 0xDC00));
    m_high = 0;
  } else if (m_code >= 0xD800 && m_code <= 0xDBFF) {
    m_high = m_code;
    m_state = State::low_backslash;
    return;
  } else if (low) {
    fail();  // a low surrogate alone
    return;
  } else {
    code_point(m_code);
  }
  m_state = State::string;
}

void ProjectNameScan::code_point(std::uint32_t code) {
  char bytes[4];
  std::size_t length;
  // Plain UTF-8 by range: 0xE9 gives 0xC3 0xA9. Surrogates never arrive here, because hex_digit
  // either combines them or refuses them.
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    length = 1;
  } else if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    length = 2;
  } else if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    length = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (code >> 18));
    bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
    length = 4;
  }
  emit({bytes, length});
}

// The string's decoded bytes: kept for the name, matched against "name" for a top-level key.
void ProjectNameScan::emit(std::string_view bytes) {
  switch (m_role) {
    case Role::skipped:
      return;
    case Role::top_key: {
      constexpr std::string_view kName = "name";
      if (m_key_differs) return;
      if (bytes.size() > kName.size() - m_key_matched || kName.substr(m_key_matched, bytes.size()) != bytes) {
        m_key_differs = true;
        return;
      }
      m_key_matched += bytes.size();
      return;
    }
    case Role::name:
      if (m_too_long) return;
      // Written as a subtraction so the check cannot overflow. Once past the limit, the bytes so
      // far are freed and the rest are ignored.
      if (bytes.size() > kMaxNameBytes - m_building.size()) {
        m_too_long = true;
        m_building = std::string();
        return;
      }
      m_building.append(bytes);
      return;
  }
}

// Whether the byte continues the number; one that does not ends it, and the number must then be
// complete and fit a double.
bool ProjectNameScan::number_byte(char c) {
  const bool digit = is_digit(c);
  const bool e = c == 'e' || c == 'E';
  switch (m_number) {
    case NumberPart::minus:
      if (digit) {
        // A first 0 leads to zero, which takes only '.', 'e' or an end, so in "01" the number ends
        // after the 0 and the 1 then fails in after_value.
        m_number = c == '0' ? NumberPart::zero : NumberPart::integer;
        if (c != '0') number_digit(c, false);
        return true;
      }
      break;
    case NumberPart::integer:
      if (digit) {
        number_digit(c, false);
        return true;
      }
      [[fallthrough]];
    case NumberPart::zero:  // a leading zero takes no digit after it
      if (c == '.') {
        m_number = NumberPart::point;
        return true;
      }
      if (e) {
        m_number = NumberPart::e;
        return true;
      }
      break;
    case NumberPart::point:
    case NumberPart::fraction:
      if (digit) {
        m_number = NumberPart::fraction;
        number_digit(c, true);
        return true;
      }
      // An 'e' straight after the point, as in "1.e5", is refused, because the fraction needs a
      // digit.
      if (e && m_number == NumberPart::fraction) {
        m_number = NumberPart::e;
        return true;
      }
      break;
    case NumberPart::e:
      if (c == '+' || c == '-') {
        m_exponent_negative = c == '-';
        m_number = NumberPart::e_sign;
        return true;
      }
      [[fallthrough]];
    case NumberPart::e_sign:
    case NumberPart::exponent:
      if (digit) {
        m_number = NumberPart::exponent;
        // Saturating keeps a huge exponent huge without overflow.
        m_exponent = std::min(m_exponent * 10 + (c - '0'), kSaturated);
        return true;
      }
      break;
  }
  // Endings such as "-", "1." or "1e+" are incomplete and fail.
  const bool complete = m_number == NumberPart::zero || m_number == NumberPart::integer ||
                        m_number == NumberPart::fraction || m_number == NumberPart::exponent;
  if (!complete || number_overflows()) {
    fail();
  } else {
    m_state = State::after_value;
  }
  // False leaves the ending byte unread, and number_run returns it so feed's loop gives it to
  // after_value.
  return false;
}

// Past the digits compared with the threshold, a run of digits only adds to a count; any other
// byte goes one at a time.
const char* ProjectNameScan::number_run(const char* at, const char* end) {
  // The comparison is decided once a differing digit has set m_order, or once every threshold
  // digit has been compared; until then each digit must go through number_digit.
  const bool compared = m_nonzero && (m_compared == kOverflow.size() || m_order != 0);
  if (!compared || (m_number != NumberPart::integer && m_number != NumberPart::fraction) || !is_digit(*at)) {
    return number_byte(*at) ? at + 1 : at;
  }
  const char* const start = at;
  while (at < end && is_digit(*at)) ++at;
  // Fraction digits in the run are only skipped: after the first nonzero digit they move neither
  // the exponent nor the decided order.
  if (m_number == NumberPart::integer) m_integer_digits = std::min(m_integer_digits + (at - start), kSaturated);
  return at;
}

void ProjectNameScan::number_digit(char c, bool fraction) {
  // For example, 0.00123 counts two fraction zeros before the 1.
  if (!m_nonzero) {
    if (c == '0') {
      count(m_fraction_zeros);  // only a fraction's zeros come before the first nonzero digit
      return;
    }
    m_nonzero = true;
    m_nonzero_in_integer = !fraction;
  }
  if (!fraction) count(m_integer_digits);
  // The first differing digit fixes m_order; later ones only advance m_compared.
  if (m_compared < kOverflow.size()) {
    if (m_order == 0) m_order = c < kOverflow[m_compared] ? -1 : c > kOverflow[m_compared] ? 1 : 0;
    ++m_compared;
  }
}

// The number is 0.d1d2... x 10^exponent with d1 nonzero; it overflows from the threshold on.
bool ProjectNameScan::number_overflows() const {
  // A zero of any written form, such as 0e999999, fits.
  if (!m_nonzero) return false;
  const std::int64_t explicit_exponent = m_exponent_negative ? -m_exponent : m_exponent;
  // For example, 1e309 has one integer digit, so 1 + 309 = 310 and it overflows, while 0.00123
  // gives -2, that is 0.123 x 10^-2.
  const std::int64_t exponent = (m_nonzero_in_integer ? m_integer_digits : -m_fraction_zeros) + explicit_exponent;
  // With d1 nonzero, a different exponent decides alone.
  if (exponent != kOverflowExponent) return exponent > kOverflowExponent;
  // Equal leading digits: the threshold's last digit is not 0, so fewer digits are below it.
  return m_order > 0 || (m_order == 0 && m_compared == kOverflow.size());
}

}  // namespace orbelune
