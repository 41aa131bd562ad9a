// The capability set: its counts and grants, and that it is what the default bundles reach.
#include "config/capability_set.h"

#include <set>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "config/permission_catalogue.h"

namespace orbelune::config {
namespace {

using namespace webhost;

// Built on the first call and then shared by every test in this file, so the catalogue and
// capability set are assembled only once per test run.
const CapabilitySet& capabilities() {
  static const CapabilitySet built = *build_capability_set();
  return built;
}

TEST(CapabilitySet, CountsAndGrantShape) {
  const CapabilitySet& set = capabilities();
  std::size_t grants = 0;
  for (const auto& [key, list] : set.allowed) {
    SCOPED_TRACE(key);
    // Exactly these three keys carry two grants, and the loop requires both grants of a key to be
    // equal. With 107 keys this gives 104 × 1 + 3 × 2 = 110 grants, the total checked after the
    // loop.
    const bool doubled = key == "plugin:dialog|open" || key == "plugin:fs|read_file" || key == "plugin:fs|read_text_file";
    ASSERT_EQ(list.size(), doubled ? 2u : 1u);
    EXPECT_EQ(list.front(), list.back());
    for (const CommandGrant& grant : list) {
      // Every grant must apply to the single window pattern "main", with no web-view pattern, a
      // local origin and no scope key.
      ASSERT_EQ(grant.window_patterns.size(), 1u);
      EXPECT_EQ(grant.window_patterns[0].text(), "main");
      EXPECT_TRUE(grant.webview_patterns.empty());
      EXPECT_TRUE(std::holds_alternative<LocalOrigin>(grant.origin_kind));
      EXPECT_FALSE(grant.scope_key.has_value());
    }
    grants += list.size();
  }
  EXPECT_EQ(set.allowed.size(), 107u);
  EXPECT_EQ(grants, 110u);
  EXPECT_TRUE(set.denied.empty());
  EXPECT_TRUE(set.command_scopes.empty());
  EXPECT_FALSE(set.app_has_manifest);
}

// Walks a bundle or rule the way the host would resolve a grant of it, collecting the
// commands that the reached allow- lists name.
void reach(const PermissionCatalogue& catalogue, std::string module, std::string identifier,
           std::set<std::string>& keys) {
  // A member such as "core:path:default" is split at its last colon into module "core:path" and
  // identifier "default"; a member with no colon stays in the module passed in.
  if (const std::size_t colon = identifier.rfind(':'); colon != std::string::npos) {
    module = identifier.substr(0, colon);
    identifier = identifier.substr(colon + 1);
  }
  const ModulePermissions& permissions = catalogue.find(module)->second;
  // The default bundle is kept apart from `bundles`, so "default" is looked up there first; a
  // same-named entry in `bundles` would replace it on the next line.
  const PermissionBundle* bundle = identifier == "default" ? &*permissions.default_bundle : nullptr;
  if (const auto found = permissions.bundles.find(identifier); found != permissions.bundles.end()) bundle = &found->second;
  if (bundle) {
    // Members are resolved relative to this bundle's module, so a plain "allow-open" inside the
    // dialog default stays in "dialog".
    for (const std::string& member : bundle->members) reach(catalogue, module, member, keys);
    return;
  }
  // Anything that is not a bundle must be a rule. Each rule reached has to deny nothing, so the
  // reached keys are simply the union of the allow lists.
  const PermissionRule& rule = permissions.rules.find(identifier)->second;
  ASSERT_TRUE(rule.denied_commands.empty()) << identifier;
  // "core:app" becomes set name "app" and "dialog" stays as it is. Command names that look like
  // scopes, such as "scope-app-index" listed by create-app-specific-dirs, become keys like any
  // other command.
  const std::string set_name = module.starts_with("core:") ? module.substr(5) : module;
  for (const std::string& command : rule.allowed_commands) keys.insert(command_key(set_name, command));
}

TEST(CapabilitySet, IsWhatTheDefaultBundlesReachPlusSetTitle) {
  const PermissionCatalogue catalogue = build_permission_catalogue();
  std::set<std::string> reached;
  // The "core" default reaches all nine core:*:default bundles through its colon-qualified
  // members.
  for (std::string_view module : {"core", "dialog", "fs", "opener"}) reach(catalogue, std::string(module), "default", reached);
  EXPECT_FALSE(reached.contains("plugin:window|set_title"));
  // set_title is the one key granted beyond the defaults, and the check above makes sure it is not
  // already reached through them.
  reached.insert("plugin:window|set_title");
  std::set<std::string> granted;
  for (const auto& [key, grants] : capabilities().allowed) granted.insert(key);
  EXPECT_EQ(granted, reached);
}

TEST(CapabilitySet, ParticularKeys) {
  const auto& allowed = capabilities().allowed;
  // "plugin:dialog|message" is reached by way of dialog's allow-message default member, and
  // "plugin:resources|close" by way of core:resources' allow-close.
  for (std::string_view key : {"plugin:dialog|open", "plugin:event|listen", "plugin:dialog|message",
                               "plugin:opener|open_url", "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive",
                               "plugin:resources|close"}) {
    EXPECT_TRUE(allowed.contains(key)) << key;
  }
  // Keys match exactly and case-sensitively, so "plugin:Dialog|open" is absent while
  // "plugin:dialog|open" is present.
  for (std::string_view key : {"plugin:dialog|confirm", "plugin:dialog|ask", "plugin:fs|write_file",
                               "plugin:opener|open_path", "plugin:app|app_hide", "plugin:app|set_dock_visibility",
                               "plugin:window|close", "open_orbelune", "plugin:Dialog|open"}) {
    EXPECT_FALSE(allowed.contains(key)) << key;
  }
  // The host-version query sorts where the application keys list it.
  const auto version_query = allowed.find(command_key("app", kHostVersionCommand));
  ASSERT_NE(version_query, allowed.end());
  // The two neighbours fix the key's place in the map's order among the app keys, between
  // supports_multiple_windows and version.
  EXPECT_EQ(std::prev(version_query)->first, "plugin:app|supports_multiple_windows");
  EXPECT_EQ(std::next(version_query)->first, "plugin:app|version");
  // The map walks in key order, from the first app key to the last window key.
  EXPECT_EQ(allowed.begin()->first, "plugin:app|bundle_type");
  EXPECT_EQ(allowed.rbegin()->first, "plugin:window|title");
}

TEST(CapabilitySet, GlobalScopes) {
  const auto& scopes = capabilities().global_scopes;
  // Scopes are keyed by module name, so "fs" comes before "opener". The fs entry is present even
  // though both of its lists are empty.
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes.begin()->first, "fs");
  EXPECT_TRUE(scopes.begin()->second.allowed.empty());
  EXPECT_TRUE(scopes.begin()->second.denied.empty());
  const ScopeLists& opener = scopes.find("opener")->second;
  // These are the four URL patterns of opener's allow-default-urls rule, compared as JSON and in
  // the same order.
  EXPECT_EQ(nlohmann::json(opener.allowed),
            nlohmann::json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
  EXPECT_TRUE(opener.denied.empty());
}

}  // namespace
}  // namespace orbelune::config
