// Decides whether a page may make one command call: origin class, then grant resolution.
#include "config/access_check.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "config/app_origin.h"

namespace orbelune::config {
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

// The schemes the host registers for its own pages.
constexpr std::string_view registered_schemes[] = {kAppScheme};

bool is_registered_scheme_host(std::string_view host) {
  constexpr std::string_view suffix = ".localhost";
  if (!host.ends_with(suffix)) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return std::ranges::find(registered_schemes, name) != std::end(registered_schemes);
}

bool grant_matches(const CommandGrant& grant, OriginClass origin_class, const CallSite& site) {
  const bool origin_fits = std::visit(
      [&](const auto& kind) {
        if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, LocalOrigin>) {
          return origin_class == OriginClass::Local;
        } else {
          return origin_class == OriginClass::Remote && kind.url.matches(site.origin);
        }
      },
      grant.origin_kind);
  if (!origin_fits) return false;
  const auto matches = [](const std::vector<PathPattern>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [&](const PathPattern& pattern) { return pattern.matches(label); });
  };
  return matches(grant.webview_patterns, site.webview_label) || matches(grant.window_patterns, site.window_label);
}

}  // namespace

OriginClass classify_origin(std::string_view origin) {
  const std::optional<ParsedOrigin> parsed = parse_origin(origin);
  if (!parsed) return OriginClass::Remote;
  // The host serves its embedded pages under the custom scheme only. An http or https form of the
  // address ("orbelune.localhost") is served by whatever listens on that port of the loopback, so
  // it must not borrow the pages' rights.
  if (parsed->scheme == kAppScheme && parsed->host == kAppHost) return OriginClass::Local;
  if (parsed->scheme == kAppScheme && is_registered_scheme_host(parsed->host)) return OriginClass::Local;
  return OriginClass::Remote;
}

std::expected<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          std::string_view key,
                                                                          const CallSite& site) {
  const auto refusal = [&] { return std::unexpected("Command " + std::string(key) + " not allowed by ACL"); };
  if (key == kChannelFetchCommand) return std::vector<const CommandGrant*>{};
  const OriginClass origin_class = classify_origin(site.origin);
  const bool module_command = key.starts_with("plugin:");
  // The application defines no permissions of its own, so its commands need no grant.
  if (!module_command && origin_class == OriginClass::Local && !table.app_has_manifest) {
    return std::vector<const CommandGrant*>{};
  }
  if (table.denied.contains(key)) return refusal();
  const auto found = table.allowed.find(key);
  if (found == table.allowed.end()) return refusal();
  std::vector<const CommandGrant*> resolved;
  for (const CommandGrant& grant : found->second) {
    if (grant_matches(grant, origin_class, site)) resolved.push_back(&grant);
  }
  if (resolved.empty()) return refusal();
  return resolved;
}

}  // namespace orbelune::config
