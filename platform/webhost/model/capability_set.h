#pragma once
// The shape of the resolved access rules: which host commands pages may call, from which
// origins and windows, with the modules' global scopes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "webhost/model/path_pattern.h"
#include "webhost/model/permission_catalogue.h"

namespace orbelune::webhost {

// The page belongs to the application's own origin.
struct LocalOrigin {
  friend bool operator==(const LocalOrigin&, const LocalOrigin&) = default;
};

// The page comes from elsewhere; the grant holds for addresses matching the pattern.
struct RemoteOrigin {
  PathPattern url;
  friend bool operator==(const RemoteOrigin&, const RemoteOrigin&) = default;
};

using OriginKind = std::variant<LocalOrigin, RemoteOrigin>;

struct CommandGrant {
  std::optional<std::uint64_t> scope_key;       // into command_scopes
  std::vector<PathPattern> window_patterns;     // matched against the calling window's label
  std::vector<PathPattern> webview_patterns;    // matched against the calling web view's label
  OriginKind origin_kind;

  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

// Allowed and denied scope values of one module or one command scope.
struct ScopeLists {
  std::vector<ScopeEntry> allowed;
  std::vector<ScopeEntry> denied;
  friend bool operator==(const ScopeLists&, const ScopeLists&) = default;
};

struct CapabilitySet {
  ByteOrderedMap<std::vector<CommandGrant>> allowed;   // command key -> non-empty grant list
  ByteOrderedMap<std::vector<CommandGrant>> denied;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  ByteOrderedMap<ScopeLists> global_scopes;           // module name -> scopes
  bool app_has_manifest = false;
};

// "plugin:" + module + "|" + command.
std::string command_key(std::string_view module, std::string_view command);

}  // namespace orbelune::webhost
