// The file-system module's scope rules (three per directory name), the empty rule `scope` and
// the two rules that allow a group of write commands at once.
#include <string>
#include <string_view>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// ---- directory names and the folders they stand for, in ascending byte order --------------
// `app` stands for the five application folders, in this order (not that of their names).
// "$LOG" is no base directory of the host: its patterns stay as written and reach no folder.
constexpr ScopeDirectory scope_directories[] = {
    {"app", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}, true},
    {"appcache", {"$APPCACHE"}, true},
    {"appconfig", {"$APPCONFIG"}, true},
    {"appdata", {"$APPDATA"}, true},
    {"applocaldata", {"$APPLOCALDATA"}, true},
    {"applog", {"$APPLOG"}, true},
    {"audio", {"$AUDIO"}, true},
    {"cache", {"$CACHE"}, true},
    {"config", {"$CONFIG"}, true},
    {"data", {"$DATA"}, true},
    {"desktop", {"$DESKTOP"}, true},
    {"document", {"$DOCUMENT"}, true},
    {"download", {"$DOWNLOAD"}, true},
    {"exe", {"$EXE"}, true},
    {"font", {"$FONT"}, true},
    {"home", {"$HOME"}, true},
    {"localdata", {"$LOCALDATA"}, true},
    {"log", {"$LOG"}, false},
    {"picture", {"$PICTURE"}, true},
    {"public", {"$PUBLIC"}, true},
    {"resource", {"$RESOURCE"}, true},
    {"runtime", {"$RUNTIME"}, true},
    {"temp", {"$TEMP"}, true},
    {"template", {"$TEMPLATE"}, true},
    {"video", {"$VIDEO"}, true},
};

// ---- the three shapes: after each folder's variable, the pattern of what it also reaches ---
struct ScopeShape {
  std::string_view suffix;        // of the identifier, after "scope-{name}"
  std::string_view also_reaches;  // pattern after the variable; empty: the folder alone
};
constexpr ScopeShape scope_shapes[] = {
    {"", "/*"},             // the folder and the entries directly inside it
    {"-index", ""},         // the folder itself
    {"-recursive", "/**"},  // the folder and everything below it
};

// ---- the empty rule and the write group rules ---------------------------------------------
constexpr RuleRecord other_rules[] = {
    {"scope", {}, {}, {}},
    {"write-all",
     {"mkdir", "create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
      "write_text_file"},
     {},
     {}},
    {"write-files",
     {"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file", "write_text_file"},
     {},
     {}},
};

PermissionRule make_scope_rule(const ScopeDirectory& directory, const ScopeShape& shape) {
  PermissionRule rule;
  rule.identifier = "scope-" + std::string(directory.name) + std::string(shape.suffix);
  std::vector<ScopeEntry> entries;
  for (std::string_view variable : directory.variables.view()) {
    std::string patterns[2] = {std::string(variable), std::string(variable) + std::string(shape.also_reaches)};
    const std::size_t count = shape.also_reaches.empty() ? 1 : 2;
    for (std::size_t index = 0; index < count; ++index) {
      ScopeEntry entry = nlohmann::json::object();
      entry["path"] = std::move(patterns[index]);
      entries.push_back(std::move(entry));
    }
  }
  rule.allowed_scopes = std::move(entries);
  return rule;
}

}  // namespace

std::span<const ScopeDirectory> fs_scope_directories() { return scope_directories; }

void add_fs_scope_rules(ByteOrderedMap<PermissionRule>& rules) {
  for (const ScopeDirectory& directory : scope_directories) {
    for (const ScopeShape& shape : scope_shapes) insert_record(rules, make_scope_rule(directory, shape));
  }
  for (const RuleRecord& record : other_rules) insert_record(rules, make_rule(record));
}

}  // namespace orbelune::config
