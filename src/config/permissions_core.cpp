// The entry `core` and the host's application, event, image, menu, path, resource and tray
// command sets: one allow- and one deny- rule per command, and a default bundle each.
#include <string_view>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// ---- core: the default bundles of the nine built-in command sets --------------------------
constexpr std::string_view core_default[] = {
    "core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
    "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default",
};

// ---- core:app: the application command set ------------------------------------------------
constexpr std::string_view app_commands[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers", "identifier",
    "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
    "supports_multiple_windows", kHostVersionCommand, "version",
};
// The app default grants 8 of the 15 app commands, the queries and listener registration, and
// leaves out the other seven, such as app_hide and set_app_theme. Members keep this written order
// rather than being sorted. The third member comes from kHostVersionCommand: "toolkit_version"
// gets "allow-" in front and its underscore replaced by a hyphen, giving "allow-toolkit-version".
constexpr std::string_view app_default[] = {
    "allow-version", "allow-name", "allow-toolkit-version", "allow-identifier", "allow-bundle-type",
    "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows",
};

// ---- core:event: the event command set ----------------------------------------------------
constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
// Every event command is allowed by default. Only the command list has to be in byte order, so the
// bundle lists them in an order of its own.
constexpr std::string_view event_default[] = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

// ---- core:image: the image command set ----------------------------------------------------
constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// All five image commands are allowed by default.
constexpr std::string_view image_default[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

// ---- core:menu: the menu command set ------------------------------------------------------
constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
    "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text",
};
// Each of the 22 menu commands has its allow- rule here, so the default bundle covers the whole
// menu command set, in an order unrelated to the sorted list above.
constexpr std::string_view menu_default[] = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at",
    "allow-items", "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu",
    "allow-set-as-window-menu", "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled",
    "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked", "allow-set-checked", "allow-set-icon",
};

// ---- core:path: the path command set ------------------------------------------------------
constexpr std::string_view path_commands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
};
// All eight path commands, with resolve_directory first rather than in byte order.
constexpr std::string_view path_default[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
    "allow-extname", "allow-basename", "allow-is-absolute",
};

// ---- core:resources: the resource command set ---------------------------------------------
constexpr std::string_view resources_commands[] = {"close"};
// The one resource command, allowed by default.
constexpr std::string_view resources_default[] = {"allow-close"};

// ---- core:tray: the tray-icon command set -------------------------------------------------
constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
};
// All 12 tray commands are in the default bundle.
constexpr std::string_view tray_default[] = {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
    "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
    "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click",
};

// One row per entry. `core` has no commands, so it gets no rules; its default bundle only names
// the nine command sets' defaults. core:window and core:webview have no rows here because
// add_window_entries adds their entries. Each commands array must stay in ascending byte order, as
// CommandSetTable requires.
constexpr CommandSetTable core_command_sets[] = {
    {"core", {}, core_default},
    {"core:app", app_commands, app_default},
    {"core:event", event_commands, event_default},
    {"core:image", image_commands, image_default},
    {"core:menu", menu_commands, menu_default},
    {"core:path", path_commands, path_default},
    {"core:resources", resources_commands, resources_default},
    {"core:tray", tray_commands, tray_default},
};

}  // namespace

// Builds and inserts the eight entries of the table above, in table order. The earlier entry that
// insert_entry gives back is discarded, so an existing entry of the same module name is replaced
// without notice.
void add_core_entries(PermissionCatalogue& catalogue) {
  for (const CommandSetTable& table : core_command_sets) insert_entry(catalogue, table.module, make_command_set(table));
}

}  // namespace orbelune::config
