#include "package/host_style.h"

#include "package/file_text.h"
#include "base/utf8.h"

namespace orbelune {

std::string with_host_style(std::string_view page) {
  if (page.find(kHostStyleMarker) != std::string_view::npos) return std::string(page);
  std::string out;
  out.reserve(page.size() + kHostStyleBlock.size() + 3);
  const std::size_t head_end = page.find("</head>");
  if (head_end == std::string_view::npos) {
    out.append(kHostStyleBlock).append("\n").append(page);
  } else {
    out.append(page.substr(0, head_end)).append("  ").append(kHostStyleBlock).append("\n");
    out.append(page.substr(head_end));
  }
  return out;
}

std::expected<void, std::string> inject_host_style(const std::filesystem::path& page) {
  auto text = read_file_bytes(page);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!base::is_valid_utf8(*text)) return std::unexpected("stream did not contain valid UTF-8");
  if (text->find(kHostStyleMarker) != std::string::npos) return {};  // patched before: no write at all
  return replace_file_bytes(page, with_host_style(*text));
}

}  // namespace orbelune
