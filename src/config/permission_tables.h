#pragma once
// Private to the catalogue: the shapes in which its data files write their tables, the helpers
// that turn table rows into records, and the builders of each group of entries.
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "config/permission_catalogue.h"

namespace orbelune::config {

// The records the tables turn into are the host's.
using webhost::ByteOrderedMap;
using webhost::ModulePermissions;
using webhost::PermissionBundle;
using webhost::PermissionCatalogue;
using webhost::PermissionRule;
using webhost::ScopeEntry;

// A short list of names held inline, so that a table row can carry its lists in place.
struct NameList {
  static constexpr std::size_t capacity = 16;
  std::array<std::string_view, capacity> items{};
  std::size_t count = 0;

  constexpr NameList() = default;
  constexpr NameList(std::initializer_list<std::string_view> names) {
    assert(names.size() <= capacity);
    for (std::string_view name : names) items[count++] = name;
  }
  constexpr std::span<const std::string_view> view() const { return {items.data(), count}; }
};

// Scope values of a rule: one JSON object per value, each with the one member `member`.
struct ScopeValues {
  std::string_view member;  // "path" or "url"
  NameList values;
};

// A rule written out in full; every field not listed is absent.
struct RuleRecord {
  std::string_view identifier;
  NameList allowed_commands;
  NameList denied_commands;
  std::optional<ScopeValues> allowed_scopes;
};

// An entry whose every command has exactly its allow-/deny- pair and nothing else.
struct CommandSetTable {
  std::string_view module;
  std::span<const std::string_view> commands;         // ascending byte order
  std::span<const std::string_view> default_members;  // stored order
};

// ---- record makers --------------------------------------------------------------------------
PermissionRule make_rule(const RuleRecord& record);
PermissionRule make_allow_rule(std::string_view command);
PermissionRule make_deny_rule(std::string_view command);
PermissionBundle make_bundle(std::string_view identifier, std::span<const std::string_view> members);
PermissionBundle make_default_bundle(std::span<const std::string_view> members);
std::vector<ScopeEntry> make_scope_entries(std::string_view member, std::span<const std::string_view> values);

// Inserts under the record's own identifier and gives back the record stored there before.
template <typename Record>
std::optional<Record> insert_record(ByteOrderedMap<Record>& map, Record record) {
  std::string key = record.identifier;  // a copy of its own, apart from the record's
  auto [position, inserted] = map.try_emplace(std::move(key), std::move(record));
  if (inserted) return std::nullopt;
  return std::exchange(position->second, std::move(record));
}

// Inserts an entry into the catalogue and gives back the entry stored under that name before.
std::optional<ModulePermissions> insert_entry(PermissionCatalogue& catalogue, std::string_view module,
                                              ModulePermissions entry);

// The entry of a table of plain command rules.
ModulePermissions make_command_set(const CommandSetTable& table);

// ---- the entries, group by group -----------------------------------------------------------
void add_core_entries(PermissionCatalogue& catalogue);     // core and core:app to core:tray
void add_window_entries(PermissionCatalogue& catalogue);   // core:webview, core:window
ModulePermissions make_dialog_entry();
ModulePermissions make_opener_entry();

// The file-system entry is made in three steps: command and group rules, scope and write rules,
// then the directory bundles and the finished entry.
PermissionBundle make_fs_default_bundle();
void add_fs_command_rules(ByteOrderedMap<PermissionRule>& rules);
void add_fs_scope_rules(ByteOrderedMap<PermissionRule>& rules);
void add_fs_directory_bundles(ByteOrderedMap<PermissionBundle>& bundles);
ModulePermissions make_fs_entry();

// The directory names of the file-system scope rules and bundles, in ascending byte order.
struct ScopeDirectory {
  std::string_view name;
  NameList variables;        // the folders it stands for; `app` stands for five
  bool host_base_directory;  // whether the host resolves the variable to a folder
};
std::span<const ScopeDirectory> fs_scope_directories();

}  // namespace orbelune::config
