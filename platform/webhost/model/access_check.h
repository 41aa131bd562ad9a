#pragma once
// The access check the host makes on every command call, before any handler runs.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "webhost/model/access_table.h"
#include "webhost/model/app_origin.h"

namespace orbelune::webhost {

// The host's own command that delivers streamed data to pages; it needs no grant.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";

struct CallSite {
  std::string_view origin;          // the calling page's URL or origin
  std::string_view window_label;
  std::string_view webview_label;
};

// Gives the grants the call resolves to: empty for the channel-fetch command and for an
// application command (no "plugin:" prefix) from a local origin, as classify_origin tells it
// with `app`; otherwise the matching grants of `allowed`, never empty. Refusal: "Command " + key +
// " not allowed by ACL".
std::expected<std::vector<const CommandGrant*>, std::string> check_access(const AccessTable& table,
                                                                          const AppOrigin& app,
                                                                          std::string_view key,
                                                                          const CallSite& site);

}  // namespace orbelune::webhost
