#pragma once
// The product information the host reports, and the semantic version parser.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::webhost {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;      // dot-separated identifiers; empty when none
  std::vector<std::string> build_metadata;   // likewise

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]". Errors name what is wrong and where: an empty or
// non-numeric part, a leading zero, a number beyond 64 bits, an empty or invalid identifier.
std::expected<SemanticVersion, std::string> parse_version(std::string_view text);

struct ProductInfo {
  std::string product_name;
  SemanticVersion product_version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace orbelune::webhost
