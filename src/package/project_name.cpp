#include "package/project_name.h"

#include <nlohmann/json.hpp>

#include "package/file_text.h"
#include "base/utf8.h"

namespace orbelune {
namespace {

constexpr std::size_t kMaxNesting = 128;

// The parser itself has no depth limit, so deep nesting is refused before it runs.
bool nesting_within_limit(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > kMaxNesting) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

bool starts_with_bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

}  // namespace

std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder) {
  const auto text = read_file_bytes(extraction_folder / "project.json");
  if (!text || !base::is_valid_utf8(*text)) return std::nullopt;
  // The parser would skip a byte-order mark; the document format does not allow one.
  if (starts_with_bom(*text) || !nesting_within_limit(*text)) return std::nullopt;
  const auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  const auto name = value.find("name");
  if (name == value.end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

}  // namespace orbelune
