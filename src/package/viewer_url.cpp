#include "package/viewer_url.h"

namespace orbelune {
namespace {

// What a path segment may hold as it is. "?" and "#" would end the path, "%" would start an
// escape, and a space or a non-ASCII byte makes no valid address; "+" and the other
// sub-delimiters mean nothing special in a path and stay readable.
bool stays_as_it_is(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

void append_segment(std::string& out, std::string_view segment) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (stays_as_it_is(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 0xF]);
    }
  }
}

}  // namespace

std::string format_viewer_url(std::uint16_t port, std::string_view relative_path) {
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  for (;;) {
    const std::size_t slash = relative_path.find('/');
    append_segment(url, relative_path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    url.push_back('/');
    relative_path.remove_prefix(slash + 1);
  }
  return url;
}

}  // namespace orbelune
