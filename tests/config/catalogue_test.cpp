// The permission catalogue: its counts, its orders and the records that differ from the rest.
#include "config/permission_catalogue.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orbelune::config {
namespace {

using namespace webhost;

using Names = std::vector<std::string>;

// Built on first use and shared by all tests here; entry() assumes the module exists and does not
// check find's result.
const PermissionCatalogue& catalogue() {
  static const PermissionCatalogue built = build_permission_catalogue();
  return built;
}

const ModulePermissions& entry(std::string_view module) { return catalogue().find(module)->second; }

// Copies the keys in the map's walk order, so comparing the result checks both which keys exist
// and their order.
template <typename Map>
Names keys_of(const Map& map) {
  Names keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(Catalogue, EntriesInByteOrder) {
  // Byte order puts "core" before "core:app", because a prefix sorts first, and puts every "core:"
  // entry before "dialog".
  const Names want = {"core",         "core:app",    "core:event",  "core:image", "core:menu",
                      "core:path",    "core:resources", "core:tray", "core:webview", "core:window",
                      "dialog",       "fs",          "opener"};
  EXPECT_EQ(keys_of(catalogue()), want);
}

// The expected sizes for one entry: its rules, its named bundles (not counting the default) and
// its default bundle's members.
struct EntryCounts {
  std::string_view module;
  std::size_t rules, bundles, default_members;
};
// Only fs has named bundles. Every core entry has an even number of rules, which fits each allow-
// rule having a deny- twin.
constexpr EntryCounts entry_counts[] = {
    {"core", 0, 0, 9},          {"core:app", 30, 0, 8},     {"core:event", 8, 0, 4},    {"core:image", 10, 0, 5},
    {"core:menu", 44, 0, 22},   {"core:path", 16, 0, 8},    {"core:resources", 2, 0, 1}, {"core:tray", 24, 0, 12},
    {"core:webview", 36, 0, 4}, {"core:window", 156, 0, 28}, {"dialog", 10, 0, 3},       {"fs", 140, 151, 3},
    {"opener", 7, 0, 3},
};

TEST(Catalogue, Counts) {
  std::size_t rules = 0;
  std::size_t bundles = 0;
  for (const EntryCounts& c : entry_counts) {
    SCOPED_TRACE(c.module);
    const ModulePermissions& permissions = entry(c.module);
    EXPECT_EQ(permissions.rules.size(), c.rules);
    EXPECT_EQ(permissions.bundles.size(), c.bundles);
    ASSERT_TRUE(permissions.default_bundle.has_value());
    EXPECT_EQ(permissions.default_bundle->members.size(), c.default_members);
    rules += permissions.rules.size();
    // The +1 counts each entry's separate default bundle: 151 fs bundles plus 13 defaults gives
    // 164.
    bundles += permissions.bundles.size() + 1;
  }
  EXPECT_EQ(catalogue().size(), 13u);
  // 0+30+8+10+44+16+2+24+36+156+10+140+7 = 483.
  EXPECT_EQ(rules, 483u);
  EXPECT_EQ(bundles, 164u);
}

// Every map key is its record's identifier; the default bundle is "default", empty described,
// and lives apart from `bundles`; no record fills the fields this catalogue leaves unused.
TEST(Catalogue, RecordShapes) {
  for (const auto& [module, permissions] : catalogue()) {
    SCOPED_TRACE(module);
    EXPECT_EQ(permissions.default_bundle->identifier, "default");
    EXPECT_EQ(permissions.default_bundle->description, "");
    // Also checks that the optional fields this catalogue never fills stay empty, as described in
    // the comment above.
    EXPECT_FALSE(permissions.global_scope_description.has_value());
    EXPECT_FALSE(permissions.rules.contains("default"));
    EXPECT_FALSE(permissions.bundles.contains("default"));
    for (const auto& [key, rule] : permissions.rules) {
      SCOPED_TRACE(key);
      EXPECT_EQ(key, rule.identifier);
      EXPECT_FALSE(rule.denied_scopes || rule.platforms || rule.version || rule.description);
      // Only fs rules starting with "scope-" and opener's allow-default-urls carry allowed scopes.
      // Plain "scope" lacks the hyphen, so it must carry none.
      const bool carries_scopes = (module == "fs" && key.starts_with("scope-")) || key == "allow-default-urls";
      EXPECT_EQ(rule.allowed_scopes.has_value(), carries_scopes);
      // A name is never both a rule and a bundle, so looking up a member by name always finds one
      // record.
      EXPECT_FALSE(permissions.bundles.contains(key));
    }
    for (const auto& [key, bundle] : permissions.bundles) {
      EXPECT_EQ(key, bundle.identifier);
      EXPECT_EQ(bundle.description, "");
    }
  }
}

// Every member names a record: of its own entry, or "module:identifier" split at the last colon.
TEST(Catalogue, EveryMemberExists) {
  const auto exists = [](std::string_view module, std::string_view member) {
    // Uses the same split at the last colon as reach() in the capability test, so both resolve
    // "core:tray:default" to module "core:tray".
    if (const std::size_t colon = member.rfind(':'); colon != std::string_view::npos) {
      module = member.substr(0, colon);
      member = member.substr(colon + 1);
    }
    const auto found = catalogue().find(module);
    if (found == catalogue().end()) return false;
    // "default" is accepted for any entry that exists, because Counts asserts that every entry has
    // a default bundle.
    return member == "default" || found->second.rules.contains(member) || found->second.bundles.contains(member);
  };
  for (const auto& [module, permissions] : catalogue()) {
    for (const std::string& member : permissions.default_bundle->members) EXPECT_TRUE(exists(module, member)) << member;
    for (const auto& [key, bundle] : permissions.bundles) {
      for (const std::string& member : bundle.members) EXPECT_TRUE(exists(module, member)) << key << " " << member;
    }
  }
}

struct RuleCase {
  std::string_view module, identifier;
  Names allowed, denied;
  // A braced `{}` leaves this empty, meaning the rule must have no allowed scopes at all, which is
  // different from an empty list.
  std::optional<Names> scopes;  // the values of the one member of each allowed scope entry
  // Opener's URL scopes use "url"; every fs scope uses "path".
  std::string_view scope_member = "path";
};

TEST(Catalogue, ParticularRules) {
  const RuleCase cases[] = {
      {"core:resources", "allow-close", {"close"}, {}, {}},
      {"core:resources", "deny-close", {}, {"close"}, {}},
      {"core:menu", "allow-set-as-windows-menu-for-nsapp", {"set_as_windows_menu_for_nsapp"}, {}, {}},
      {"core:menu", "deny-set-as-windows-menu-for-nsapp", {}, {"set_as_windows_menu_for_nsapp"}, {}},
      {"core:app", "allow-toolkit-version", {"toolkit_version"}, {}, {}},
      {"core:window", "deny-set-title", {}, {"set_title"}, {}},
      {"core:window", "allow-set-title-bar-style", {"set_title_bar_style"}, {}, {}},
      {"core:webview", "allow-create-webview-window", {"create_webview_window"}, {}, {}},
      {"core:tray", "allow-set-title", {"set_title"}, {}, {}},
      // Commands of the same name in different entries are different rules.
      {"core:image", "allow-new", {"new"}, {}, {}},
      {"core:menu", "allow-new", {"new"}, {}, {}},
      {"core:tray", "allow-new", {"new"}, {}, {}},
      {"core:menu", "allow-set-icon", {"set_icon"}, {}, {}},
      {"core:tray", "deny-set-icon", {}, {"set_icon"}, {}},
      {"core:window", "allow-set-title", {"set_title"}, {}, {}},
      // `create` is a window command; the two web-view creators belong to `core:webview`.
      {"core:window", "allow-create", {"create"}, {}, {}},
      {"core:webview", "allow-create-webview", {"create_webview"}, {}, {}},
      {"dialog", "allow-ask", {"message"}, {}, {}},
      {"dialog", "allow-confirm", {"message"}, {}, {}},
      {"dialog", "deny-ask", {}, {"message"}, {}},
      {"dialog", "deny-confirm", {}, {"message"}, {}},
      {"dialog", "deny-message", {}, {"message"}, {}},
      {"opener", "allow-default-urls", {}, {}, Names{"mailto:*", "tel:*", "http://*", "https://*"}, "url"},
      {"opener", "allow-open-path", {"open_path"}, {}, {}},
      {"fs", "allow-write-file", {"write_file", "open", "write"}, {}, {}},
      {"fs", "deny-write-file", {}, {"write_file"}, {}},
      {"fs", "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}, {}},
      {"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}, {}},
      {"fs", "allow-start-accessing-security-scoped-resource", {"start_accessing_security_scoped_resource"}, {}, {}},
      // Commands whose names begin with another command's name have rules of their own.
      {"fs", "allow-read", {"read"}, {}, {}},
      {"fs", "allow-read-dir", {"read_dir"}, {}, {}},
      {"fs", "allow-write", {"write"}, {}, {}},
      {"fs", "allow-write-text-file", {"write_text_file"}, {}, {}},
      {"fs", "allow-truncate", {"truncate"}, {}, {}},
      {"fs", "allow-ftruncate", {"ftruncate"}, {}, {}},
      {"fs", "deny-lstat", {}, {"lstat"}, {}},
      {"fs", "deny-webview-data-linux", {}, {}, {}},
      {"fs", "deny-webview-data-windows", {}, {}, {}},
      {"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}},
      {"fs", "read-all", {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                          "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"}, {}, {}},
      {"fs", "read-app-specific-dirs-recursive", {"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                                                  "read_text_file_lines_next", "exists", "scope-app-recursive"}, {}, {}},
      {"fs", "read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}, {}, {}},
      {"fs", "read-files", {"read_file", "read", "open", "read_text_file", "read_text_file_lines",
                            "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists"}, {}, {}},
      {"fs", "read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}, {}, {}},
      {"fs", "scope", {}, {}, {}},
      {"fs", "scope-desktop", {}, {}, Names{"$DESKTOP", "$DESKTOP/*"}},
      {"fs", "scope-desktop-index", {}, {}, Names{"$DESKTOP"}},
      {"fs", "scope-desktop-recursive", {}, {}, Names{"$DESKTOP", "$DESKTOP/**"}},
      {"fs", "scope-exe", {}, {}, Names{"$EXE", "$EXE/*"}},
      {"fs", "scope-log-recursive", {}, {}, Names{"$LOG", "$LOG/**"}},
      {"fs", "scope-app", {}, {}, Names{"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                                        "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}},
      {"fs", "scope-app-index", {}, {}, Names{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}},
      {"fs", "scope-app-recursive", {}, {}, Names{"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**",
                                                  "$APPLOCALDATA", "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**",
                                                  "$APPLOG", "$APPLOG/**"}},
      {"fs", "write-all", {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write",
                           "write_file", "write_text_file"}, {}, {}},
      {"fs", "write-files", {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
                             "write_text_file"}, {}, {}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + std::string(c.identifier));
    const auto found = entry(c.module).rules.find(c.identifier);
    ASSERT_NE(found, entry(c.module).rules.end());
    const PermissionRule& rule = found->second;
    EXPECT_EQ(rule.allowed_commands, c.allowed);
    EXPECT_EQ(rule.denied_commands, c.denied);
    ASSERT_EQ(rule.allowed_scopes.has_value(), c.scopes.has_value());
    // Rules expected to have no scopes stop here, once the previous line has confirmed they have
    // none.
    if (!c.scopes) continue;
    Names values;
    for (const ScopeEntry& scope : *rule.allowed_scopes) {
      // Each scope entry must be a JSON object with exactly one member, named scope_member. The
      // member values are then compared in stored order.
      ASSERT_TRUE(scope.is_object());
      ASSERT_EQ(scope.size(), 1u);
      ASSERT_TRUE(scope.contains(std::string(c.scope_member)));
      values.push_back(scope.at(std::string(c.scope_member)).get<std::string>());
    }
    EXPECT_EQ(values, *c.scopes);
  }
}

// Pairs of rules that stand next to each other when an entry's rule map is walked.
TEST(Catalogue, RuleNeighbours) {
  // Each pair below is what byte-wise ordering of the identifiers gives. For example, '-' sorts
  // before any lowercase letter, so "scope-temp-recursive" comes before "scope-template", and
  // "allow-set-title" comes before "allow-set-title-bar-style".
  struct Neighbours {
    std::string_view module, first, second;
  };
  constexpr Neighbours cases[] = {
      {"core:app", "allow-supports-multiple-windows", "allow-toolkit-version"},
      {"core:app", "allow-toolkit-version", "allow-version"},
      {"core:app", "allow-version", "deny-app-hide"},
      {"core:window", "allow-set-focus", "allow-set-focusable"},
      {"core:window", "allow-set-size", "allow-set-size-constraints"},
      {"core:window", "allow-set-title", "allow-set-title-bar-style"},
      {"fs", "allow-write-text-file", "create-app-specific-dirs"},
      {"fs", "create-app-specific-dirs", "deny-copy-file"},
      {"fs", "deny-watch", "deny-webview-data-linux"},
      {"fs", "deny-webview-data-windows", "deny-write"},
      {"fs", "read-all", "read-app-specific-dirs-recursive"},
      {"fs", "read-meta", "scope"},
      {"fs", "scope-temp-recursive", "scope-template"},
      {"fs", "scope-video-recursive", "write-all"},
      {"opener", "allow-default-urls", "allow-open-path"},
  };
  for (const Neighbours& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + std::string(c.second));
    const auto& rules = entry(c.module).rules;
    const auto first = rules.find(c.first);
    ASSERT_NE(first, rules.end());
    ASSERT_NE(std::next(first), rules.end());
    EXPECT_EQ(std::next(first)->first, c.second);
  }
  // The rule map walks in identifier order, while a bundle's member list keeps its stored order;
  // core:path shows the two differ.
  EXPECT_EQ(entry("core:path").rules.begin()->first, "allow-basename");  // its default bundle begins otherwise
  EXPECT_EQ(entry("fs").rules.begin()->first, "allow-copy-file");
  EXPECT_EQ(entry("fs").rules.rbegin()->first, "write-files");
}

// Outside `fs`, every entry walks its allow- rules first, then its deny- rules, and in the
// plain command sets each allow- rule has a deny- twin for the same single command.
TEST(Catalogue, AllowRulesBeforeDenyRules) {
  for (const auto& [module, permissions] : catalogue()) {
    if (module == "fs") continue;
    SCOPED_TRACE(module);
    const Names identifiers = keys_of(permissions.rules);
    // With no deny- rule, first_deny is end(), and every identifier must then start with "allow-".
    const auto first_deny = std::ranges::find_if(identifiers, [](const std::string& id) { return id.starts_with("deny-"); });
    EXPECT_TRUE(std::all_of(identifiers.begin(), first_deny, [](const std::string& id) { return id.starts_with("allow-"); }));
    EXPECT_TRUE(std::all_of(first_deny, identifiers.end(), [](const std::string& id) { return id.starts_with("deny-"); }));
    // Only core entries get the twin check below; in dialog and opener an allow- identifier need
    // not match its command (allow-ask allows "message", and allow-default-urls allows nothing).
    if (!module.starts_with("core")) continue;
    for (const auto& [identifier, rule] : permissions.rules) {
      if (!identifier.starts_with("allow-")) continue;
      ASSERT_EQ(rule.allowed_commands.size(), 1u) << identifier;
      EXPECT_TRUE(rule.denied_commands.empty());
      // Each identifier must be the one allow_rule_identifier produces from its single command,
      // e.g. "allow-set-title" for "set_title".
      EXPECT_EQ(identifier, allow_rule_identifier(rule.allowed_commands[0]));
      const auto twin = permissions.rules.find(deny_rule_identifier(rule.allowed_commands[0]));
      ASSERT_NE(twin, permissions.rules.end()) << identifier;
      EXPECT_TRUE(twin->second.allowed_commands.empty());
      EXPECT_EQ(twin->second.denied_commands, rule.allowed_commands);
    }
  }
}

TEST(Catalogue, DefaultBundlesKeepStoredOrder) {
  struct DefaultCase {
    std::string_view module;
    Names members;
  };
  // Compared as whole vectors, so order matters: core:path starts with allow-resolve-directory,
  // not in alphabetical order.
  const DefaultCase cases[] = {
      {"core", {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                "core:tray:default"}},
      {"core:app", {"allow-version", "allow-name", "allow-toolkit-version", "allow-identifier", "allow-bundle-type",
                    "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
      {"core:path", {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
                     "allow-extname", "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"allow-close"}},
      {"core:webview", {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                        "allow-internal-toggle-devtools"}},
      {"dialog", {"allow-message", "allow-save", "allow-open"}},
      {"fs", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}},
      {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(entry(c.module).default_bundle->members, c.members);
  }
  const Names& window = entry("core:window").default_bundle->members;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  // Window's 28 members are checked only at both ends and for the absence of allow-set-title,
  // which the capability set grants separately.
  EXPECT_EQ(std::ranges::count(window, "allow-set-title"), 0);
}

// The window set's 28 default members reach 28 distinct commands, `set_title` not among them;
// no other entry holds `create`, and the window set holds neither web-view creator.
TEST(Catalogue, WindowDefaultReach) {
  const ModulePermissions& window = entry("core:window");
  std::set<std::string> reached;
  for (const std::string& member : window.default_bundle->members) {
    // Each default member must be a rule of core:window itself with exactly one command, so 28
    // members giving 28 distinct commands means no two members share a command.
    const auto rule = window.rules.find(member);
    ASSERT_NE(rule, window.rules.end()) << member;
    ASSERT_EQ(rule->second.allowed_commands.size(), 1u) << member;
    reached.insert(rule->second.allowed_commands[0]);
  }
  EXPECT_EQ(reached.size(), 28u);
  EXPECT_FALSE(reached.contains("set_title"));
  // create belongs only to core:window; both web-view creators live in core:webview.
  EXPECT_FALSE(entry("core:webview").rules.contains("allow-create"));
  EXPECT_FALSE(window.rules.contains("allow-create-webview"));
  EXPECT_FALSE(window.rules.contains("allow-create-webview-window"));
}

// No rule of `dialog` names a command `ask` or `confirm`.
TEST(Catalogue, DialogNamesNoAskOrConfirm) {
  for (const auto& [identifier, rule] : entry("dialog").rules) {
    // Walks both lists of each rule through pointers, so a single pair of checks covers allowed
    // and denied commands.
    for (const Names* list : {&rule.allowed_commands, &rule.denied_commands}) {
      EXPECT_EQ(std::ranges::count(*list, "ask"), 0) << identifier;
      EXPECT_EQ(std::ranges::count(*list, "confirm"), 0) << identifier;
    }
  }
}

// The 24 directory names with a variable of their own; `app` stands for five of them.
const Names& single_directories() {
  // Kept in byte order, because DirectoryBundlesInWalkOrder builds its expected walk from this
  // order with "app" put in front ("app" sorts before "appcache").
  static const Names names = {"appcache", "appconfig", "appdata", "applocaldata", "applog", "audio",
                              "cache",    "config",    "data",    "desktop",      "document", "download",
                              "exe",      "font",      "home",    "localdata",    "log",     "picture",
                              "public",   "resource",  "runtime", "temp",         "template", "video"};
  return names;
}

std::string upper(std::string text) {
  // Subtracting 'a' and adding 'A' uppercases lowercase ASCII letters only; every name above is
  // made of lowercase letters only, so "temp" becomes "TEMP".
  for (char& byte : text) byte = static_cast<char>(byte - 'a' + 'A');
  return text;
}

Names scope_paths(const PermissionRule& rule) {
  Names paths;
  // A rule without allowed scopes makes value() throw std::bad_optional_access, which fails the
  // calling test.
  for (const ScopeEntry& scope : rule.allowed_scopes.value()) {
    EXPECT_TRUE(scope.is_object() && scope.size() == 1 && scope.contains("path")) << rule.identifier;
    // An entry that is not {"path": ...} fails the check above, and value() then yields "", so the
    // path comparison fails too.
    paths.push_back(scope.value("path", ""));
  }
  return paths;
}

// Every directory name has its three scope rules and no exception: every `scope-{name}-index`
// holds the variable alone, `scope-{name}` adds "/*", `scope-{name}-recursive` adds "/**".
TEST(Catalogue, EveryScopeRuleHasItsShape) {
  const auto& rules = entry("fs").rules;
  for (const std::string& name : single_directories()) {
    SCOPED_TRACE(name);
    // "appdata" becomes "$APPDATA", which matches the per-variable paths of scope-app in
    // ParticularRules.
    const std::string variable = "$" + upper(name);
    const std::pair<std::string, Names> shapes[] = {
        {"scope-" + name, {variable, variable + "/*"}},
        {"scope-" + name + "-index", {variable}},
        {"scope-" + name + "-recursive", {variable, variable + "/**"}},
    };
    for (const auto& [identifier, paths] : shapes) {
      const auto rule = rules.find(identifier);
      ASSERT_NE(rule, rules.end()) << identifier;
      // Scope rules carry only paths: they allow and deny no commands.
      EXPECT_TRUE(rule->second.allowed_commands.empty() && rule->second.denied_commands.empty()) << identifier;
      EXPECT_EQ(scope_paths(rule->second), paths) << identifier;
    }
  }
  // Two literal cases that do not depend on upper(), as a cross-check of the loop.
  EXPECT_EQ(scope_paths(rules.find("scope-log")->second), (Names{"$LOG", "$LOG/*"}));
  EXPECT_EQ(scope_paths(rules.find("scope-log-index")->second), (Names{"$LOG"}));
  std::size_t scope_rules = 0;
  for (const auto& [identifier, rule] : rules) scope_rules += identifier.starts_with("scope-") ? 1 : 0;
  // 24 single directories plus "app", three rules each: 25 × 3 = 75. Plain "scope" is not counted
  // because it lacks the hyphen.
  EXPECT_EQ(scope_rules, 75u);
}

// Each of the 140 file-system rules allows nothing or denies nothing (or both).
TEST(Catalogue, FileSystemRulesAllowOrDeny) {
  for (const auto& [identifier, rule] : entry("fs").rules) {
    // The rules with both lists empty are the scope rules and deny-webview-data-linux/windows.
    EXPECT_TRUE(rule.allowed_commands.empty() || rule.denied_commands.empty()) << identifier;
  }
}

// Walking the bundles yields the directory bundles name by name and shape by shape, then
// `deny-default`; metadata bundles use `-index` or `-recursive` scopes, never the plain one,
// and read and write bundles never use `-index`.
TEST(Catalogue, DirectoryBundlesInWalkOrder) {
  Names names = single_directories();
  // "app" spans five app* variables, so it is not in single_directories, but it still gets bundles
  // and sorts first.
  names.insert(names.begin(), "app");
  struct Shape {
    std::string_view suffix, command_rule, scope_suffix;
  };
  // The shapes are listed in byte order of their suffixes ("-meta" < "-meta-recursive" < "-read"
  // ...), matching the walk within each name.
  constexpr Shape shapes[] = {
      {"-meta", "read-meta", "-index"},   {"-meta-recursive", "read-meta", "-recursive"},
      {"-read", "read-all", ""},          {"-read-recursive", "read-all", "-recursive"},
      {"-write", "write-all", ""},        {"-write-recursive", "write-all", "-recursive"},
  };
  std::vector<PermissionBundle> want;
  for (const std::string& name : names) {
    for (const Shape& shape : shapes) {
      // For "temp" and the first shape this builds {"allow-temp-meta", "", {"read-meta",
      // "scope-temp-index"}}; the fields are identifier, description and members.
      want.push_back({"allow-" + name + std::string(shape.suffix), "",
                      {std::string(shape.command_rule), "scope-" + name + std::string(shape.scope_suffix)}});
    }
  }
  // 25 names × 6 shapes = 150 bundles, then deny-default, which sorts after every "allow-"
  // identifier: 151 in all.
  want.push_back({"deny-default", "", {"deny-webview-data-linux", "deny-webview-data-windows"}});
  std::vector<PermissionBundle> walked;
  for (const auto& [identifier, bundle] : entry("fs").bundles) walked.push_back(bundle);
  EXPECT_EQ(walked, want);
}

TEST(Catalogue, FileSystemBundles) {
  const auto& bundles = entry("fs").bundles;
  // Every fs bundle pairs exactly two members: one rule of commands and one rule of scopes (or the
  // two deny rules).
  for (const auto& [identifier, bundle] : bundles) EXPECT_EQ(bundle.members.size(), 2u) << identifier;
  struct BundleCase {
    std::string_view identifier;
    Names members;
  };
  const BundleCase cases[] = {
      {"allow-app-meta", {"read-meta", "scope-app-index"}},
      {"allow-app-read", {"read-all", "scope-app"}},
      {"allow-appdata-read", {"read-all", "scope-appdata"}},
      {"allow-temp-meta", {"read-meta", "scope-temp-index"}},
      {"allow-temp-meta-recursive", {"read-meta", "scope-temp-recursive"}},
      {"allow-temp-read", {"read-all", "scope-temp"}},
      {"allow-temp-read-recursive", {"read-all", "scope-temp-recursive"}},
      {"allow-temp-write", {"write-all", "scope-temp"}},
      {"allow-temp-write-recursive", {"write-all", "scope-temp-recursive"}},
      {"allow-log-write", {"write-all", "scope-log"}},
      {"allow-video-write-recursive", {"write-all", "scope-video-recursive"}},
      {"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}},
  };
  for (const BundleCase& c : cases) {
    SCOPED_TRACE(c.identifier);
    ASSERT_TRUE(bundles.contains(c.identifier));
    EXPECT_EQ(bundles.find(c.identifier)->second.members, c.members);
  }
  const Names identifiers = keys_of(bundles);
  EXPECT_EQ(identifiers.front(), "allow-app-meta");
  // "app" takes indices 0–5, so the appcache bundles start at 6.
  EXPECT_EQ(identifiers[5], "allow-app-write-recursive");
  EXPECT_EQ(identifiers[6], "allow-appcache-meta");
  // The 150 directory bundles end at index 149; deny-default is at 150.
  EXPECT_EQ(identifiers[149], "allow-video-write-recursive");
  EXPECT_EQ(identifiers.back(), "deny-default");
  // Rule identifiers never appear as bundle keys, so lookups by name cannot confuse the two.
  for (std::string_view rule : {"read-all", "scope-temp", "write-all"}) EXPECT_FALSE(bundles.contains(rule)) << rule;
}

}  // namespace
}  // namespace orbelune::config
