// The file-system module's default bundle, its per-command rules, the two web-view-data rules
// and the rules that allow a group of read or directory commands at once.
#include <string>
#include <string_view>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// ---- the default bundle: two group rules and the bundle `deny-default` ---------------------
constexpr std::string_view fs_default[] = {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"};

// ---- commands with one allow- and one deny- rule each -------------------------------------
// `watch` and `unwatch` are named by rules although the module answers neither.
constexpr std::string_view fs_commands[] = {
    "copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read", "read_dir",
    "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "remove", "rename", "seek",
    "size", "start_accessing_security_scoped_resource", "stat", "stop_accessing_security_scoped_resource",
    "truncate", "unwatch", "watch", "write", "write_file", "write_text_file",
};

// ---- allow- rules that allow more than their own command; their deny- twins stay regular --
constexpr RuleRecord widened_allow_rules[] = {
    {"allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}, {}},
    {"allow-write-file", {"write_file", "open", "write"}, {}, {}},
};

// ---- web-view-data rules: identifiers only; they deny nothing -----------------------------
constexpr RuleRecord webview_data_rules[] = {
    {"deny-webview-data-linux", {}, {}, {}},
    {"deny-webview-data-windows", {}, {}, {}},
};

// ---- group rules; the last entries of two of them are scope rule names, kept as commands --
constexpr RuleRecord group_rules[] = {
    {"create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}},
    {"read-all",
     {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
      "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"},
     {},
     {}},
    {"read-app-specific-dirs-recursive",
     {"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "exists",
      "scope-app-recursive"},
     {},
     {}},
    {"read-dirs", {"read_dir", "stat", "lstat", "fstat", "exists"}, {}, {}},
    {"read-files",
     {"read_file", "read", "open", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "seek",
      "stat", "lstat", "fstat", "exists"},
     {},
     {}},
    {"read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}, {}, {}},
};

PermissionRule make_fs_allow_rule(std::string_view command) {
  const std::string identifier = allow_rule_identifier(command);
  for (const RuleRecord& record : widened_allow_rules) {
    if (record.identifier == identifier) return make_rule(record);
  }
  return make_allow_rule(command);
}

}  // namespace

PermissionBundle make_fs_default_bundle() { return make_default_bundle(fs_default); }

void add_fs_command_rules(ByteOrderedMap<PermissionRule>& rules) {
  for (std::string_view command : fs_commands) insert_record(rules, make_fs_allow_rule(command));
  for (std::string_view command : fs_commands) insert_record(rules, make_deny_rule(command));
  for (const RuleRecord& record : webview_data_rules) insert_record(rules, make_rule(record));
  for (const RuleRecord& record : group_rules) insert_record(rules, make_rule(record));
}

}  // namespace orbelune::config
