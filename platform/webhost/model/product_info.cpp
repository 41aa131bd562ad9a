// Parses semantic versions: MAJOR.MINOR.PATCH with optional pre-release and build identifiers.
#include "webhost/model/product_info.h"

#include <charconv>

namespace orbelune::webhost {
namespace {

// The bytes allowed inside one identifier are ASCII letters, digits and the hyphen. A dot never
// arrives here because callers split on it first.
bool is_identifier_byte(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '-';
}

// Gives true for empty text as well, so each caller rejects empty input before asking.
bool is_all_digits(std::string_view text) {
  for (char byte : text) {
    if (byte < '0' || byte > '9') return false;
  }
  return true;
}

// Checks run in this order: empty, non-digit, leading zero ("0" passes, "07" does not), then
// conversion. Since only digits remain, from_chars can fail only by overflow, so
// "18446744073709551616", one past the 64-bit maximum, gives the 64-bit error.
std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return std::unexpected("empty " + std::string(what) + " version number");
  if (!is_all_digits(part)) return std::unexpected("invalid character in " + std::string(what) + " version number \"" + std::string(part) + "\"");
  if (part.size() > 1 && part.front() == '0') return std::unexpected("leading zero in " + std::string(what) + " version number \"" + std::string(part) + "\"");
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc{} || end != part.data() + part.size()) {
    return std::unexpected(std::string(what) + " version number \"" + std::string(part) + "\" does not fit in 64 bits");
  }
  return value;
}

// Splits dot-separated identifiers; numeric pre-release identifiers take no leading zero.
std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view text, std::string_view what,
                                                                       bool numeric_without_leading_zero) {
  std::vector<std::string> identifiers;
  // Each pass cuts off the text up to the next dot, so "rc.1" gives "rc" then "1". A doubled or
  // trailing dot ("rc..1", "rc.") leaves an empty identifier and fails.
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view identifier = text.substr(0, dot);
    if (identifier.empty()) return std::unexpected("empty " + std::string(what) + " identifier");
    for (char byte : identifier) {
      if (!is_identifier_byte(byte)) return std::unexpected("invalid character in " + std::string(what) + " identifier \"" + std::string(identifier) + "\"");
    }
    // Only all-digit identifiers count as numeric: in a pre-release "01" fails while "0a" and "0"
    // pass. Build metadata passes false, so it keeps "01".
    if (numeric_without_leading_zero && identifier.size() > 1 && identifier.front() == '0' && is_all_digits(identifier)) {
      return std::unexpected("leading zero in " + std::string(what) + " identifier \"" + std::string(identifier) + "\"");
    }
    identifiers.emplace_back(identifier);
    if (dot == std::string_view::npos) return identifiers;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_version(std::string_view text) {
  SemanticVersion version;
  std::string_view rest = text;
  // Build metadata is cut off at the first '+' before any pre-release is looked for, because build
  // identifiers may hold hyphens: in "1.0.0+x-y" the hyphen belongs to the build.
  const std::size_t plus = rest.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(rest.substr(plus + 1), "build metadata", false);
    if (!build) return std::unexpected(build.error());
    version.build_metadata = std::move(*build);
    rest = rest.substr(0, plus);
  }
  // The first hyphen ends the numbers, so later hyphens stay inside the pre-release:
  // "1.0.0-alpha-1" gives the single identifier "alpha-1".
  const std::size_t hyphen = rest.find('-');
  if (hyphen != std::string_view::npos) {
    auto pre = parse_identifiers(rest.substr(hyphen + 1), "pre-release", true);
    if (!pre) return std::unexpected(pre.error());
    version.pre_release = std::move(*pre);
    rest = rest.substr(0, hyphen);
  }
  std::uint64_t* const numbers[] = {&version.major, &version.minor, &version.patch};
  constexpr std::string_view names[] = {"major", "minor", "patch"};
  for (std::size_t index = 0; index < 3; ++index) {
    const std::size_t dot = rest.find('.');
    if (index < 2 && dot == std::string_view::npos) return std::unexpected("expected MAJOR.MINOR.PATCH in \"" + std::string(text) + "\"");
    if (index == 2 && dot != std::string_view::npos) return std::unexpected("more than three version numbers in \"" + std::string(text) + "\"");
    auto number = parse_number(rest.substr(0, dot), names[index]);
    if (!number) return std::unexpected(number.error());
    *numbers[index] = *number;
    rest = index < 2 ? rest.substr(dot + 1) : std::string_view{};
  }
  return version;
}

}  // namespace orbelune::webhost
