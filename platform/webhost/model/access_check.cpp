// Decides whether a page may make one command call: origin class, then grant resolution.
#include "webhost/model/access_check.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace orbelune::webhost {
namespace {

// A grant fits only when its origin kind fits the caller's class and a label then matches. A
// LocalOrigin grant fits local callers, and any other kind fits remote callers whose origin its
// url pattern matches. After that, a match in either the web view or the window patterns is
// enough.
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

std::expected<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          const AppOrigin& app,
                                                                          std::string_view key,
                                                                          const CallSite& site) {
  const auto refusal = [&] { return std::unexpected("Command " + std::string(key) + " not allowed by ACL"); };
  // This key passes before any other test, even before a denied entry.
  if (key == kChannelFetchCommand) return std::vector<const CommandGrant*>{};
  const OriginClass origin_class = classify_origin(app, site.origin);
  const bool module_command = key.starts_with("plugin:");
  // An application that defines no permissions of its own needs no grant for its commands.
  if (!module_command && origin_class == OriginClass::Local && !table.app_has_manifest) {
    return std::vector<const CommandGrant*>{};
  }
  // A denial is checked by key alone, before any grant, so it refuses the call from every origin
  // and window.
  if (table.denied.contains(key)) return refusal();
  const auto found = table.allowed.find(key);
  if (found == table.allowed.end()) return refusal();
  std::vector<const CommandGrant*> resolved;
  // Every fitting grant is kept, in table order, as a pointer into table.
  for (const CommandGrant& grant : found->second) {
    if (grant_matches(grant, origin_class, site)) resolved.push_back(&grant);
  }
  // A key whose grants all fail to fit is refused with the same text as an unknown key.
  if (resolved.empty()) return refusal();
  return resolved;
}

}  // namespace orbelune::webhost
