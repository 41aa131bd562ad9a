#pragma once
// The access check the host makes on every command call, before any handler runs.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "config/access_table.h"

namespace orbelune::config {

// The host's own command that delivers streamed data to pages; it needs no grant.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";

enum class OriginClass { Local, Remote };

// Local: scheme "orbelune" with host "localhost" (any port), or scheme "orbelune" with host
// "<registered scheme>.localhost". Anything else is remote: "http://127.0.0.1:<port>",
// "http://localhost:<port>" and "http(s)://orbelune.localhost" included, since a page under such an
// address comes from whatever listens on the loopback, not from the host.
// Takes a full URL or an origin; scheme and host compare without regard to case.
OriginClass classify_origin(std::string_view origin);

struct CallSite {
  std::string_view origin;          // the calling page's URL or origin
  std::string_view window_label;
  std::string_view webview_label;
};

// Gives the grants the call resolves to: empty for the channel-fetch command and for an
// application command (no "plugin:" prefix) from a local origin; otherwise the matching grants
// of `allowed`, never empty. Refusal: "Command " + key + " not allowed by ACL".
std::expected<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          std::string_view key,
                                                                          const CallSite& site);

}  // namespace orbelune::config
