// The resolved grants of the window `main`: every command its pages may call, module by module.
#include "config/capability_set.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "config/permission_catalogue.h"

namespace orbelune::config {

using webhost::CapabilitySet;
using webhost::CommandGrant;
using webhost::LocalOrigin;
using webhost::ScopeEntry;
using webhost::ScopeLists;
using webhost::command_key;
using webhost::compile_path_pattern;

namespace {

// A module prefix and the command names granted under it; command_key turns each (module, command)
// pair into one key.
struct GrantedModule {
  std::string_view module;
  std::span<const std::string_view> commands;  // ascending byte order
};

// ---- application command set -------------------------------------------------------------
constexpr std::string_view app_commands[] = {
    "bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
    kHostVersionCommand, "version",
};
// ---- dialog module -------------------------------------------------------------------------
constexpr std::string_view dialog_commands[] = {"message", "open", "save"};
// ---- event command set ---------------------------------------------------------------------
constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
// ---- file-system module: two of these are the names of scope rules, granted as commands ---
constexpr std::string_view fs_commands[] = {
    "exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
    "scope-app-index", "scope-app-recursive",
};
// ---- image command set ---------------------------------------------------------------------
constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// ---- menu command set ----------------------------------------------------------------------
constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
    "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text",
};
// ---- link-opener module --------------------------------------------------------------------
constexpr std::string_view opener_commands[] = {"open_url", "reveal_item_in_dir"};
// ---- path command set ----------------------------------------------------------------------
constexpr std::string_view path_commands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
};
// ---- resource command set ------------------------------------------------------------------
constexpr std::string_view resources_commands[] = {"close"};
// ---- tray-icon command set -----------------------------------------------------------------
constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
};
// ---- web-view command set ------------------------------------------------------------------
constexpr std::string_view webview_commands[] = {
    "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size",
};
// ---- window command set: the default bundle's 28 commands and `set_title` ------------------
constexpr std::string_view window_commands[] = {
    "activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
    "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
    "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
    "primary_monitor", "scale_factor", "scene_identifier", "set_title", "theme", "title",
};

// The twelve lists hold 107 command names in all (app 8, dialog 3, event 4, fs 9, image 5, menu
// 22, opener 2, path 8, resources 1, tray 12, webview 4, window 29). With three keys granted
// twice, that makes 110 grants.
constexpr GrantedModule granted_modules[] = {
    {"app", app_commands},       {"dialog", dialog_commands},   {"event", event_commands},
    {"fs", fs_commands},         {"image", image_commands},     {"menu", menu_commands},
    {"opener", opener_commands}, {"path", path_commands},       {"resources", resources_commands},
    {"tray", tray_commands},     {"webview", webview_commands}, {"window", window_commands},
};

// Keys granted twice, with two equal grants.
constexpr std::string_view double_grant_keys[] = {"plugin:dialog|open", "plugin:fs|read_file", "plugin:fs|read_text_file"};

// The URLs the link opener may open: mail, telephone and web addresses.
constexpr std::string_view opener_url_patterns[] = {"mailto:*", "tel:*", "http://*", "https://*"};

// The single window pattern behind every grant. It is compiled at build time, so a pattern that
// does not compile makes the whole capability set fail.
constexpr std::string_view main_window_pattern = "main";

// Each grant has no scope key, the local origin, the window pattern "main" and an empty web-view
// list. With the web-view list empty, only the window label can match a call.
std::expected<CommandGrant, std::string> main_window_grant() {
  auto pattern = compile_path_pattern(main_window_pattern);
  // The compiler's error text is passed on unchanged.
  if (!pattern) return std::unexpected(pattern.error());
  return CommandGrant{.scope_key = std::nullopt,
                      .window_patterns = {std::move(*pattern)},
                      .webview_patterns = {},
                      .origin_kind = LocalOrigin{}};
}

}  // namespace

// Walks every module and every command, builds the key and attaches one or two freshly compiled
// grants. It then adds the global scopes of fs and opener.
std::expected<CapabilitySet, std::string> build_capability_set() {
  CapabilitySet set;
  for (const GrantedModule& granted : granted_modules) {
    for (std::string_view command : granted.commands) {
      std::string key = command_key(granted.module, command);
      // A key gets two grants only when command_key's result equals one of the three listed
      // strings exactly; every other key gets one. The search is linear over those three strings.
      const int grant_count = std::ranges::find(double_grant_keys, key) != std::end(double_grant_keys) ? 2 : 1;
      std::vector<CommandGrant> grants;
      for (int index = 0; index < grant_count; ++index) {
        auto grant = main_window_grant();  // compiled once per grant
        // A failed compile ends the whole build at once, and the grants built so far are dropped
        // with `set`.
        if (!grant) return std::unexpected(grant.error());
        grants.push_back(std::move(*grant));
      }
      set.allowed.emplace(std::move(key), std::move(grants));
    }
  }
  // The fs module gets default-constructed scope lists, with no entries, while opener gets one
  // allowed entry per URL pattern.
  set.global_scopes.emplace("fs", ScopeLists{});
  ScopeLists opener;
  for (std::string_view pattern : opener_url_patterns) {
    // Each entry is a JSON object with the single member "url", for example {"url": "tel:*"}, and
    // the entries keep the patterns' listed order.
    ScopeEntry entry = nlohmann::json::object();
    entry["url"] = std::string(pattern);
    opener.allowed.push_back(std::move(entry));
  }
  set.global_scopes.emplace("opener", std::move(opener));
  set.app_has_manifest = false;
  return set;
}

}  // namespace orbelune::config
