// Tells pages of the application's own origin from all others, by scheme and host.
#include "webhost/model/app_origin.h"

#include <algorithm>
#include <optional>

namespace orbelune::webhost {
namespace {

struct ParsedOrigin {
  std::string scheme;  // lower-case
  std::string host;    // lower-case, without the port
};

std::string lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), [](unsigned char byte) {
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  });
  return result;
}

// "scheme://[userinfo@]host[:port][/path...]"; anything else (opaque or "null") has no host.
std::optional<ParsedOrigin> parse_origin(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (host.starts_with('[')) {
    host = host.substr(0, host.find(']') + 1);  // an IPv6 literal keeps its colons
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return std::nullopt;
  return ParsedOrigin{lower(url.substr(0, colon)), lower(host)};
}

// The application's scheme is the only one the host registers for its own pages.
bool is_registered_scheme_host(const AppOrigin& app, std::string_view host) {
  constexpr std::string_view suffix = ".localhost";
  if (!host.ends_with(suffix)) return false;
  return host.substr(0, host.size() - suffix.size()) == app.scheme;
}

}  // namespace

OriginClass classify_origin(const AppOrigin& app, std::string_view origin) {
  const std::optional<ParsedOrigin> parsed = parse_origin(origin);
  if (!parsed) return OriginClass::Remote;
  // The host serves its embedded pages under the custom scheme only. An http or https form of the
  // address ("<scheme>.localhost") is served by whatever listens on that port of the loopback, so
  // it must not borrow the pages' rights.
  if (parsed->scheme == app.scheme && parsed->host == app.host) return OriginClass::Local;
  if (parsed->scheme == app.scheme && is_registered_scheme_host(app, parsed->host)) return OriginClass::Local;
  return OriginClass::Remote;
}

}  // namespace orbelune::webhost
