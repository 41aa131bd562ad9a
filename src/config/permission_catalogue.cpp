// Turns the catalogue's tables into records and puts the 13 entries together in key order.
#include "config/permission_catalogue.h"

#include <algorithm>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// The prefix is copied as is, and underscores become hyphens only from the prefix length on. For
// example, ("allow-", "read_text_file") gives "allow-read-text-file".
std::string hyphenated(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  identifier.append(command);
  std::ranges::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
  return identifier;
}

std::vector<std::string> to_strings(std::span<const std::string_view> names) {
  return {names.begin(), names.end()};
}

}  // namespace

std::string allow_rule_identifier(std::string_view command) { return hyphenated("allow-", command); }
std::string deny_rule_identifier(std::string_view command) { return hyphenated("deny-", command); }

// Makes one JSON object per value, in value order, each with `member` as its only key. For
// example, member "url" with values {"a", "b"} gives [{"url": "a"}, {"url": "b"}].
std::vector<ScopeEntry> make_scope_entries(std::string_view member, std::span<const std::string_view> values) {
  std::vector<ScopeEntry> entries;
  for (std::string_view value : values) {
    ScopeEntry entry = nlohmann::json::object();
    entry[std::string(member)] = std::string(value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// `allowed_scopes` is filled only when the record carries scopes; otherwise it keeps its default
// value.
PermissionRule make_rule(const RuleRecord& record) {
  PermissionRule rule;
  rule.identifier = std::string(record.identifier);
  rule.allowed_commands = to_strings(record.allowed_commands.view());
  rule.denied_commands = to_strings(record.denied_commands.view());
  if (record.allowed_scopes) {
    rule.allowed_scopes = make_scope_entries(record.allowed_scopes->member, record.allowed_scopes->values.view());
  }
  return rule;
}

// A rule that allows one command, for example "exists" under "allow-exists"; make_deny_rule builds
// the same shape with "deny-" and the denied list.
PermissionRule make_allow_rule(std::string_view command) {
  PermissionRule rule;
  rule.identifier = allow_rule_identifier(command);
  rule.allowed_commands = {std::string(command)};
  return rule;
}

PermissionRule make_deny_rule(std::string_view command) {
  PermissionRule rule;
  rule.identifier = deny_rule_identifier(command);
  rule.denied_commands = {std::string(command)};
  return rule;
}

PermissionBundle make_bundle(std::string_view identifier, std::span<const std::string_view> members) {
  return PermissionBundle{.identifier = std::string(identifier), .description = {}, .members = to_strings(members)};
}

PermissionBundle make_default_bundle(std::span<const std::string_view> members) { return make_bundle("default", members); }

// When `module` is absent, the entry is inserted and nothing is returned. When it is present,
// try_emplace leaves `entry` unmoved, so the exchange puts the whole new entry in place and
// returns the old one.
std::optional<ModulePermissions> insert_entry(PermissionCatalogue& catalogue, std::string_view module,
                                              ModulePermissions entry) {
  auto [position, inserted] = catalogue.try_emplace(std::string(module), std::move(entry));
  if (inserted) return std::nullopt;
  return std::exchange(position->second, std::move(entry));
}

// Adds allow rules for every command first, then deny rules for every command, each pass in table
// order.
ModulePermissions make_command_set(const CommandSetTable& table) {
  ModulePermissions entry;
  entry.default_bundle = make_default_bundle(table.default_members);
  for (std::string_view command : table.commands) insert_record(entry.rules, make_allow_rule(command));
  for (std::string_view command : table.commands) insert_record(entry.rules, make_deny_rule(command));
  return entry;
}

// Dialog, fs and opener go through insert_entry, and any entry it returns because it was replaced
// is discarded here.
PermissionCatalogue build_permission_catalogue() {
  PermissionCatalogue catalogue;
  add_core_entries(catalogue);
  add_window_entries(catalogue);
  insert_entry(catalogue, "dialog", make_dialog_entry());
  insert_entry(catalogue, "fs", make_fs_entry());
  insert_entry(catalogue, "opener", make_opener_entry());
  return catalogue;
}

}  // namespace orbelune::config
