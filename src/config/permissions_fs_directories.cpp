// The file-system module's directory bundles (six per directory name), the bundle
// `deny-default`, and the finished file-system entry.
#include <string>
#include <string_view>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// ---- the six shapes: a command rule and a scope rule of the same directory name -----------
struct DirectoryBundleShape {
  std::string_view suffix;         // of the identifier, after "allow-{name}"
  std::string_view command_rule;
  std::string_view scope_suffix;   // of the scope rule, after "scope-{name}"
};
constexpr DirectoryBundleShape directory_bundle_shapes[] = {
    {"-meta", "read-meta", "-index"},
    {"-meta-recursive", "read-meta", "-recursive"},
    {"-read", "read-all", ""},
    {"-read-recursive", "read-all", "-recursive"},
    {"-write", "write-all", ""},
    {"-write-recursive", "write-all", "-recursive"},
};

// ---- the bundle of the two web-view-data rules --------------------------------------------
constexpr std::string_view deny_default_members[] = {"deny-webview-data-linux", "deny-webview-data-windows"};

}  // namespace

void add_fs_directory_bundles(ByteOrderedMap<PermissionBundle>& bundles) {
  for (const ScopeDirectory& directory : fs_scope_directories()) {
    const std::string name(directory.name);
    for (const DirectoryBundleShape& shape : directory_bundle_shapes) {
      const std::string scope_rule = "scope-" + name + std::string(shape.scope_suffix);
      const std::string_view members[] = {shape.command_rule, scope_rule};
      insert_record(bundles, make_bundle("allow-" + name + std::string(shape.suffix), members));
    }
  }
  insert_record(bundles, make_bundle("deny-default", deny_default_members));
}

ModulePermissions make_fs_entry() {
  ModulePermissions entry;
  entry.default_bundle = make_fs_default_bundle();
  add_fs_command_rules(entry.rules);
  add_fs_scope_rules(entry.rules);
  add_fs_directory_bundles(entry.bundles);
  return entry;
}

}  // namespace orbelune::config
