#pragma once
// The application's permission catalogue: the named permissions of the host's modules, as built in.
#include <string>
#include <string_view>

#include "webhost/model/permission_catalogue.h"

namespace orbelune::config {

// The command name of the host-version query of `core:app`. It sorts between
// "supports_multiple_windows" and "version", as do its rule identifiers.
inline constexpr std::string_view kHostVersionCommand = "toolkit_version";

// Builds the whole built-in catalogue: 13 entries, 483 rules, 164 bundles.
webhost::PermissionCatalogue build_permission_catalogue();

// "allow-" or "deny-" followed by `command` with every underscore replaced by a hyphen.
std::string allow_rule_identifier(std::string_view command);
std::string deny_rule_identifier(std::string_view command);

}  // namespace orbelune::config
