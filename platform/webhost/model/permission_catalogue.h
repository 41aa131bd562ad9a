#pragma once
// The shape of the host's named permissions: per module, the rules that allow or deny commands
// and scope values, and the bundles that grant several of them at once.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbelune::webhost {

// Ordered maps keyed by text compare bytes as unsigned values (char_traits<char> compares as
// unsigned char), and a key that begins a longer one sorts first: "core" < "core:app".
template <typename Value>
using ByteOrderedMap = std::map<std::string, Value, std::less<>>;

// A scope value: a JSON object with one member, "path" (file system) or "url" (link opener).
using ScopeEntry = nlohmann::json;

enum class TargetPlatform : std::uint8_t { Windows, Linux, MacOs, Ios, Android };

struct PermissionRule {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeEntry>> allowed_scopes;  // absent is not the same as empty
  std::optional<std::vector<ScopeEntry>> denied_scopes;
  std::optional<std::vector<TargetPlatform>> platforms;
  std::optional<std::uint64_t> version;                   // never zero when present
  std::optional<std::string> description;

  friend bool operator==(const PermissionRule&, const PermissionRule&) = default;
};

struct PermissionBundle {
  std::string identifier;
  std::string description;
  // Stored order, not sorted. A member "module:identifier" (split at the last colon) names a
  // record of another entry; a bare identifier names one of the same entry.
  std::vector<std::string> members;

  friend bool operator==(const PermissionBundle&, const PermissionBundle&) = default;
};

struct ModulePermissions {
  std::optional<PermissionBundle> default_bundle;
  std::optional<nlohmann::json> global_scope_description;
  ByteOrderedMap<PermissionRule> rules;       // key == rule.identifier
  ByteOrderedMap<PermissionBundle> bundles;   // key == bundle.identifier; never holds "default"

  friend bool operator==(const ModulePermissions&, const ModulePermissions&) = default;
};

// Module name ("core", "core:app", ..., "dialog", "fs", "opener") to its permissions.
using PermissionCatalogue = ByteOrderedMap<ModulePermissions>;

}  // namespace orbelune::webhost
