// The hand-written reader against the JSON library's strict event parser, which read project.json
// before it, on many mutated documents: both must take and refuse the same ones, with the same name.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "package/project_name_scan.h"

namespace orbelune {
namespace {

// The earlier reader's rules over the library's events: the top-level object's last "name" if it
// is a string, nesting to 128 levels.
class LibraryNameReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<std::string> name() && { return m_top_is_object ? std::move(m_name) : std::nullopt; }

  bool null() override { return other_value(); }
  bool boolean(bool) override { return other_value(); }
  bool number_integer(number_integer_t) override { return other_value(); }
  bool number_unsigned(number_unsigned_t) override { return other_value(); }
  bool number_float(number_float_t, const string_t&) override { return other_value(); }
  bool binary(binary_t&) override { return other_value(); }
  bool string(string_t& text) override {
    if (!at_name()) return other_value();
    m_name = std::move(text);
    m_after_name_key = false;
    return true;
  }
  bool start_object(std::size_t) override {
    if (m_depth == 0) m_top_is_object = true;
    other_value();
    return ++m_depth <= ProjectNameScan::kMaxNesting;
  }
  bool key(string_t& key) override {
    if (m_depth == 1) m_after_name_key = key == "name";
    return true;
  }
  bool end_object() override {
    --m_depth;
    return true;
  }
  bool start_array(std::size_t) override {
    other_value();
    return ++m_depth <= ProjectNameScan::kMaxNesting;
  }
  bool end_array() override {
    --m_depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool at_name() const { return m_depth == 1 && m_after_name_key; }
  bool other_value() {
    if (at_name()) m_name.reset();
    m_after_name_key = false;
    return true;
  }

  std::size_t m_depth = 0;
  bool m_top_is_object = false;
  bool m_after_name_key = false;
  std::optional<std::string> m_name;
};

// What the library makes of a document, under the rules that it does not apply itself: no
// byte-order mark, the whole file UTF-8, and a NUL (which no JSON text holds, and where the
// library's lexer stops) refused.
std::optional<std::string> library_name(const std::string& document) {
  if (document.starts_with("\xEF\xBB\xBF") || document.find('\0') != std::string::npos) return std::nullopt;
  if (!base::is_valid_utf8(document)) return std::nullopt;
  std::istringstream stream(document);
  LibraryNameReader reader;
  if (!nlohmann::json::sax_parse(stream, &reader, nlohmann::json::input_format_t::json, /*strict=*/true)) {
    return std::nullopt;
  }
  auto name = std::move(reader).name();
  if (name && name->size() > ProjectNameScan::kMaxNameBytes) return std::nullopt;
  return name;
}

// Pieces of JSON and of near-JSON to insert: tokens, escapes, the edges of UTF-8 and of doubles.
constexpr std::string_view kPieces[] = {
    "{", "}", "[", "]", "\"", ":", ",", " ", "\n", "\t", "\r", "\f", "\\", "\\u", "\\ud800", "\\udc00",
    "\\ud83d\\ude00", "\\u00e9", "\\u0000", "\\n", "\\x", "0", "1", "-", "+", ".", "e", "E", "01", "1e400",
    "1e308", "-0.0", "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792",
    "true", "false", "null", "nul", "\"name\"", "\"name\":", "\"nam", "\\u006eame", "\xC3\xA9", "\xC3", "\xA9",
    "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80", "\xEF\xBB\xBF", "\xFF", std::string_view("\0", 1), "\x01",
};

constexpr std::string_view kSeeds[] = {
    R"({"name":"Visite du phare","scenes":[{"id":"s1","yaw":-12.5,"hotspots":[{"texte":"Aller \u00e0 la cuisine"}]}]})",
    R"({"version":3,"scenes":[1,2.5e-3,true,false,null,{}],"name":"Ch\u00e2teau \ud83d\ude00","name":"b"})",
    R"({"name":"a","x":{"name":"b"},"y":["name",{"name":2}],"z":1E+2})",
    "{\"name\":\"caf\xC3\xA9\" , \"n\" : -0 }\n",
    R"({"a":[[[[{"b":[]}]]]],"name":"deep"})",
    R"({"x":1.7976931348623157e308,"name":"m","y":0.0000001e-320})",
};

std::string mutate(std::string document, std::mt19937_64& random) {
  const auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  for (std::size_t edits = 1 + below(4); edits > 0; --edits) {
    const std::size_t at = below(document.size() + 1);
    switch (below(4)) {
      case 0:
        document.insert(at, kPieces[below(std::size(kPieces))]);
        break;
      case 1:
        document.erase(at, 1 + below(3));
        break;
      case 2:
        if (at < document.size()) document[at] = static_cast<char>(random());
        break;
      default: {
        const std::size_t from = below(document.size());
        document.insert(at, document.substr(from, 1 + below(12)));
        break;
      }
    }
  }
  return document;
}

TEST(ProjectNameScan, AgreesWithTheLibraryParser) {
  std::mt19937_64 random(20);
  int agreed_names = 0;
  for (int i = 0; i < 500000; ++i) {
    const std::string document = mutate(std::string(kSeeds[i % std::size(kSeeds)]), random);
    const std::size_t piece = 1 + random() % 16;
    ProjectNameScan scan;
    for (std::size_t at = 0; at < document.size(); at += piece) scan.feed(std::string_view(document).substr(at, piece));
    const auto ours = std::move(scan).finish();
    const auto expected = library_name(document);
    ASSERT_EQ(ours, expected) << testing::PrintToString(document);
    agreed_names += expected.has_value();
  }
  // The mutations must leave many documents whole, or the check says little.
  EXPECT_GT(agreed_names, 20000);
}

}  // namespace
}  // namespace orbelune
