// The dialog and link-opener modules' entries, written out rule by rule.
#include <string_view>

#include "config/permission_tables.h"

namespace orbelune::config {
namespace {

// ---- dialog: `ask` and `confirm` are no commands; their rules allow or deny `message` -----
constexpr std::string_view dialog_default[] = {"allow-message", "allow-save", "allow-open"};
constexpr RuleRecord dialog_rules[] = {
    {"allow-ask", {"message"}, {}, {}},
    {"allow-confirm", {"message"}, {}, {}},
    {"allow-message", {"message"}, {}, {}},
    {"allow-open", {"open"}, {}, {}},
    {"allow-save", {"save"}, {}, {}},
    {"deny-ask", {}, {"message"}, {}},
    {"deny-confirm", {}, {"message"}, {}},
    {"deny-message", {}, {"message"}, {}},
    {"deny-open", {}, {"open"}, {}},
    {"deny-save", {}, {"save"}, {}},
};

// ---- opener: `allow-default-urls` grants no command, only the URLs the opener may open ----
constexpr std::string_view opener_default[] = {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
constexpr RuleRecord opener_rules[] = {
    {"allow-default-urls", {}, {}, ScopeValues{"url", {"mailto:*", "tel:*", "http://*", "https://*"}}},
    {"allow-open-path", {"open_path"}, {}, {}},
    {"allow-open-url", {"open_url"}, {}, {}},
    {"allow-reveal-item-in-dir", {"reveal_item_in_dir"}, {}, {}},
    {"deny-open-path", {}, {"open_path"}, {}},
    {"deny-open-url", {}, {"open_url"}, {}},
    {"deny-reveal-item-in-dir", {}, {"reveal_item_in_dir"}, {}},
};

ModulePermissions make_written_entry(std::span<const std::string_view> default_members,
                                     std::span<const RuleRecord> rules) {
  ModulePermissions entry;
  entry.default_bundle = make_default_bundle(default_members);
  for (const RuleRecord& record : rules) insert_record(entry.rules, make_rule(record));
  return entry;
}

}  // namespace

ModulePermissions make_dialog_entry() { return make_written_entry(dialog_default, dialog_rules); }
ModulePermissions make_opener_entry() { return make_written_entry(opener_default, opener_rules); }

}  // namespace orbelune::config
