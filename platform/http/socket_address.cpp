// Parsing "a.b.c.d:port": the listener's address is written in the code, so no name lookup is done.
#include "http/server.h"

#include <charconv>

namespace http {

template <typename Number>
static bool parse_decimal(std::string_view text, Number& value) {
  // More than five characters can fit no port or octet; a value too big for Number, such as
  // "70000" for a port, still fails in from_chars.
  if (text.empty() || text.size() > 5) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits, so "80x" fails; leading zeros pass, as in "008" giving 8.
  return error == std::errc{} && end == text.data() + text.size();
}

static std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    // The first three parts end at the next dot; the last takes whatever remains.
    const auto dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    unsigned octet = 0;
    if (dot > 3 || !parse_decimal(text.substr(0, dot), octet) || octet > 255) return std::nullopt;
    address = address << 8 | octet;
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  return address;
}

std::expected<std::vector<SocketAddress>, std::string> resolve_socket_address(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected("missing port in address");
  const auto address = parse_ipv4(text.substr(0, colon));
  if (!address) return std::unexpected("invalid IPv4 address");
  std::uint16_t port = 0;
  if (!parse_decimal(text.substr(colon + 1), port)) return std::unexpected("invalid port number");
  return std::vector<SocketAddress>{SocketAddress{*address, port}};
}

}  // namespace http
