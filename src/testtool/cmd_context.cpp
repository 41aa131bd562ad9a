// `context`: builds the application context and prints all of it as one JSON document.
#include <cstdio>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "config/app_context.h"
#include "config/embedded_start_page.h"

namespace orbelune::testtool {
namespace {

using Json = nlohmann::ordered_json;
using namespace orbelune::config;
using namespace orbelune::webhost;

// An absent value becomes JSON null and a present one goes through the library's own conversion
// for its type, so every optional field keeps its key in the output and only its value shows
// whether it was set.
template <typename Value>
Json optional_value(const std::optional<Value>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Each entry writes itself out as text and that text is parsed back into this document's JSON
// type, so the entry appears as nested JSON rather than as one quoted string.
Json to_json(const std::vector<ScopeEntry>& entries) {
  Json list = Json::array();
  for (const ScopeEntry& entry : entries) list.push_back(Json::parse(entry.dump()));
  return list;
}

// The empty string after the switch is reached only by a value that matches none of the listed
// enumerators.
std::string_view theme_name(Theme theme) {
  switch (theme) {
    case Theme::Light: return "light";
    case Theme::Dark: return "dark";
  }
  return "";
}

// Gives the lower-case, underscore-separated name of each install mode; any value outside the
// listed ones falls through to the empty string.
std::string_view install_mode_name(WebviewInstallMode mode) {
  switch (mode) {
    case WebviewInstallMode::DownloadBootstrapper: return "download_bootstrapper";
    case WebviewInstallMode::EmbedBootstrapper: return "embed_bootstrapper";
    case WebviewInstallMode::OfflineInstaller: return "offline_installer";
    case WebviewInstallMode::FixedRuntime: return "fixed_runtime";
    case WebviewInstallMode::Skip: return "skip";
  }
  return "";
}

// Keys are spelled as the settings fields are, in camel case. An unset optional field prints null,
// and a set theme prints its name from theme_name.
Json to_json(const WindowSettings& window) {
  return {
      {"label", window.label}, {"url", window.url}, {"title", window.title},
      {"width", window.width}, {"height", window.height},
      {"x", optional_value(window.x)}, {"y", optional_value(window.y)},
      {"minWidth", optional_value(window.minWidth)}, {"minHeight", optional_value(window.minHeight)},
      {"maxWidth", optional_value(window.maxWidth)}, {"maxHeight", optional_value(window.maxHeight)},
      {"center", window.center}, {"resizable", window.resizable}, {"maximizable", window.maximizable},
      {"minimizable", window.minimizable}, {"closable", window.closable}, {"decorations", window.decorations},
      {"visible", window.visible}, {"focus", window.focus}, {"dragDropEnabled", window.dragDropEnabled},
      {"fullscreen", window.fullscreen}, {"maximized", window.maximized}, {"transparent", window.transparent},
      {"alwaysOnTop", window.alwaysOnTop}, {"skipTaskbar", window.skipTaskbar}, {"shadow", window.shadow},
      {"zoomHotkeysEnabled", window.zoomHotkeysEnabled}, {"incognito", window.incognito},
      {"useHttpsScheme", window.useHttpsScheme},
      {"theme", window.theme ? Json(theme_name(*window.theme)) : Json(nullptr)},
      {"devtools", optional_value(window.devtools)}, {"userAgent", optional_value(window.userAgent)},
      {"backgroundColor", optional_value(window.backgroundColor)},
      {"dataDirectory", optional_value(window.dataDirectory)},
  };
}

// The file scope is nested as its own object, and its leading-dot setting prints null when it was
// never given.
Json to_json(const SecuritySettings& security) {
  return {
      {"content_security_policy", optional_value(security.content_security_policy)},
      {"development_content_security_policy", optional_value(security.development_content_security_policy)},
      {"freeze_prototype", security.freeze_prototype},
      {"keep_content_security_policy", security.keep_content_security_policy},
      {"local_file_scheme", security.local_file_scheme},
      {"local_file_scope",
       {{"allowed_paths", security.local_file_scope.allowed_paths},
        {"denied_paths", security.local_file_scope.denied_paths},
        {"require_literal_leading_dot", optional_value(security.local_file_scope.require_literal_leading_dot)}}},
      {"isolation", optional_value(security.isolation)},
      {"response_headers", optional_value(security.response_headers)},
      {"inline_capabilities", to_json(security.inline_capabilities)},
  };
}

// Windows keep their order in the settings. Each module's settings value is dumped and parsed
// back, just as scope entries are, so it appears as JSON, keyed by module name.
Json to_json(const AppSettings& settings) {
  Json windows = Json::array();
  for (const WindowSettings& window : settings.windows) windows.push_back(to_json(window));
  Json module_settings = Json::object();
  for (const auto& [module, value] : settings.module_settings) module_settings[module] = Json::parse(value.dump());
  return {
      {"product_name", settings.product_name},
      {"version_text", settings.version_text},
      {"app_identifier", settings.app_identifier},
      {"windows", windows},
      {"security", to_json(settings.security)},
      {"global_script_interface", settings.global_script_interface},
      {"front_end_folder", settings.front_end_folder},
      {"bundle",
       {{"icon", settings.bundle.icon},
        {"webview_install_mode", install_mode_name(settings.bundle.webview_install_mode)},
        {"webview_install_silent", settings.bundle.webview_install_silent},
        {"file_associations", settings.bundle.file_associations},
        {"publisher", optional_value(settings.bundle.publisher)}}},
      {"module_settings", module_settings},
  };
}

// The version is split into its five parts, so a test can compare major, minor and patch without
// parsing the version text.
Json to_json(const ProductInfo& info) {
  const SemanticVersion& version = info.product_version;
  return {
      {"product_name", info.product_name},
      {"product_version",
       {{"major", version.major}, {"minor", version.minor}, {"patch", version.patch},
        {"pre_release", version.pre_release}, {"build_metadata", version.build_metadata}}},
      {"authors", info.authors},
      {"description", info.description},
      {"package_name", info.package_name},
  };
}

Json to_json(const PermissionBundle& bundle) {
  return {{"identifier", bundle.identifier}, {"description", bundle.description}, {"members", bundle.members}};
}

// Platform names come out in lower case; any value outside the listed ones gives the empty string.
std::string_view platform_name(TargetPlatform platform) {
  switch (platform) {
    case TargetPlatform::Windows: return "windows";
    case TargetPlatform::Linux: return "linux";
    case TargetPlatform::MacOs: return "macos";
    case TargetPlatform::Ios: return "ios";
    case TargetPlatform::Android: return "android";
  }
  return "";
}

// The optional fields appear only where present, so that absent and empty stay apart.
Json to_json(const PermissionRule& rule) {
  // The three always-present fields come first, so in the ordered JSON they precede any optional
  // ones.
  Json json = {{"identifier", rule.identifier},
               {"allowed_commands", rule.allowed_commands},
               {"denied_commands", rule.denied_commands}};
  if (rule.allowed_scopes) json["allowed_scopes"] = to_json(*rule.allowed_scopes);
  if (rule.denied_scopes) json["denied_scopes"] = to_json(*rule.denied_scopes);
  // A present but empty platform list still prints as [], which differs from the key being absent.
  if (rule.platforms) {
    Json platforms = Json::array();
    for (TargetPlatform platform : *rule.platforms) platforms.push_back(platform_name(platform));
    json["platforms"] = platforms;
  }
  if (rule.version) json["version"] = *rule.version;
  if (rule.description) json["description"] = *rule.description;
  return json;
}

// Modules appear in the catalogue's iteration order. Rules and bundles are listed in their maps'
// order, each carrying its own identifier, so the map keys themselves are not printed. A module
// without a default bundle prints null there.
Json to_json(const PermissionCatalogue& catalogue) {
  Json entries = Json::array();
  for (const auto& [module, permissions] : catalogue) {
    Json rules = Json::array();
    for (const auto& [identifier, rule] : permissions.rules) rules.push_back(to_json(rule));
    Json bundles = Json::array();
    for (const auto& [identifier, bundle] : permissions.bundles) bundles.push_back(to_json(bundle));
    entries.push_back({{"module", module},
                       {"default_bundle", permissions.default_bundle ? to_json(*permissions.default_bundle) : Json(nullptr)},
                       {"rules", rules},
                       {"bundles", bundles}});
  }
  return entries;
}

// Only each pattern's text is printed, not how it matches.
Json to_json(const std::vector<PathPattern>& patterns) {
  Json list = Json::array();
  for (const PathPattern& pattern : patterns) list.push_back(pattern.text());
  return list;
}

// The result is a list of {key, grants} objects rather than one object keyed by command, so the
// output keeps the map's order. A remote origin prints as {"remote": url}; any other origin kind
// prints as "local".
Json to_json(const ByteOrderedMap<std::vector<CommandGrant>>& grants_by_key) {
  Json list = Json::array();
  for (const auto& [key, grants] : grants_by_key) {
    Json grant_list = Json::array();
    for (const CommandGrant& grant : grants) {
      Json json = {{"window_patterns", to_json(grant.window_patterns)},
                   {"webview_patterns", to_json(grant.webview_patterns)}};
      if (const auto* remote = std::get_if<RemoteOrigin>(&grant.origin_kind)) {
        json["origin"] = {{"remote", remote->url.text()}};
      } else {
        json["origin"] = "local";
      }
      if (grant.scope_key) json["scope_key"] = *grant.scope_key;
      grant_list.push_back(json);
    }
    list.push_back({{"key", key}, {"grants", grant_list}});
  }
  return list;
}

// The allowed and denied grant tables go through the keyed-grant printer, and each module's global
// scopes are listed with their allowed and denied entries.
Json capability_json(const AccessTable& table) {
  Json global_scopes = Json::array();
  for (const auto& [module, scopes] : table.global_scopes) {
    global_scopes.push_back({{"module", module}, {"allowed", to_json(scopes.allowed)}, {"denied", to_json(scopes.denied)}});
  }
  return {{"allowed", to_json(table.allowed)},
          {"denied", to_json(table.denied)},
          {"global_scopes", global_scopes},
          {"app_has_manifest", table.app_has_manifest}};
}

// File contents are never printed. Each key maps to its byte count, or to null when get_file finds
// no bytes for it. The icon and the bridge scripts are likewise given as sizes only.
Json to_json(const AppContext& context) {
  Json file_table = Json::object();
  for (const EmbeddedFile& file : context.file_table) {
    const auto bytes = context.file_table.get_file(file.key);
    file_table[std::string(file.key)] = bytes ? Json(bytes->size()) : Json(nullptr);
  }
  const BridgeScripts& scripts = context.bridge_scripts;
  return {
      {"settings", to_json(context.settings)},
      {"product_info", to_json(context.product_info)},
      {"file_table", file_table},
      {"window_icon",
       {{"width", context.window_icon.width},
        {"height", context.window_icon.height},
        {"byte_count", context.window_icon.rgba.size()}}},
      {"bridge_scripts",
       {{"core", scripts.core.size()}, {"dialog", scripts.dialog.size()}, {"fs", scripts.fs.size()},
        {"opener", scripts.opener.size()}}},
      {"catalogue", to_json(context.access_table.catalogue)},
      {"capability_set", capability_json(context.access_table)},
  };
}

}  // namespace

// Any argument is a usage error. When the context cannot be built, its message and error go to
// standard error and the exit code is 1.
int cmd_context(Args args) {
  if (!args.empty()) return usage_error("context");
  auto context = try_build_app_context(embedded_start_page());
  if (!context) {
    std::fprintf(stderr, "%s: %s\n", context.error().message.c_str(), context.error().error.c_str());
    return 1;
  }
  // Two-space indentation with non-ASCII characters written as they are. Invalid UTF-8 in any
  // string is replaced with U+FFFD instead of making the dump throw.
  const std::string text = to_json(*context).dump(2, ' ', false, Json::error_handler_t::replace);
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace orbelune::testtool
