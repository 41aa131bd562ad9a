/*
 * Turns the dialog commands of pages into native open, save and message dialogs. handle picks a
 * path by command name. Each path reads and checks the call's arguments, and the first error text
 * rejects the call. The path then gives the backend a filled options struct and a callback that
 * owns the call and resolves it when the user closes the dialog. The module keeps no state between
 * calls.
 */
#include "webhost/dialog_module.h"

#include "webhost/command_arguments.h"

namespace orbelune::webhost {
namespace {

template <typename T>
using Read = std::expected<T, std::string>;

// Absent or null filters mean no filter. Otherwise each item needs a string name and a list of
// string extensions, and the first item that breaks this fails the whole read. So
// [{"name":"Images","extensions":["png","jpg"]}] gives one filter, while one numeric extension
// rejects the call. key only labels the error.
Read<std::vector<FileFilter>> read_filters(const nlohmann::json& options, std::string_view key) {
  const auto found = options.find("filters");
  if (found == options.end() || found->is_null()) return std::vector<FileFilter>{};
  const auto bad = [&](std::string_view reason) { return std::unexpected(invalid_args_text(key, "options.filters", reason)); };
  if (!found->is_array()) return bad("expected a list of filters");
  std::vector<FileFilter> filters;
  for (const auto& item : *found) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) return bad("a filter needs a `name` text");
    FileFilter filter{item["name"].get<std::string>(), {}};
    const auto extensions = item.find("extensions");
    if (extensions == item.end() || !extensions->is_array()) return bad("a filter needs an `extensions` list");
    for (const auto& extension : *extensions) {
      if (!extension.is_string()) return bad("extensions are texts");
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// The fields open and save share: title, filters, defaultPath.
struct CommonOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
};

// Reads title, filters and defaultPath in that order and stops at the first failure, so a bad
// title is reported even when filters are bad too. A missing title becomes an empty string, while
// a missing defaultPath stays absent.
Read<CommonOptions> read_common(const nlohmann::json& options, std::string_view key) {
  auto title = read_optional_string(options, key, "title");
  if (!title) return std::unexpected(title.error());
  auto filters = read_filters(options, key);
  if (!filters) return std::unexpected(filters.error());
  auto default_path = read_optional_string(options, key, "defaultPath");
  if (!default_path) return std::unexpected(default_path.error());
  return CommonOptions{title->value_or(""), std::move(*filters), std::move(*default_path)};
}

// A missing kind means Info, and only the exact lower-case words are accepted, so "Warning" is
// rejected.
Read<MessageLevel> read_level(const nlohmann::json& args, std::string_view key) {
  auto kind = read_optional_string(args, key, "kind");
  if (!kind) return std::unexpected(kind.error());
  if (!*kind || **kind == "info") return MessageLevel::Info;
  if (**kind == "warning") return MessageLevel::Warning;
  if (**kind == "error") return MessageLevel::Error;
  return std::unexpected(invalid_args_text(key, "kind", "expected \"info\", \"warning\" or \"error\""));
}

// message is required and is read through read_command_argument. title, kind, okLabel and
// cancelLabel are optional and are read from the call's own args. buttons comes from the command,
// not from the page.
Read<MessageDialogOptions> read_message(const CommandCall& call, MessageButtons buttons) {
  auto message = read_command_argument(call, "message");
  if (!message) return std::unexpected(message.error());
  auto title = read_optional_string(call.args, call.name, "title");
  if (!title) return std::unexpected(title.error());
  auto level = read_level(call.args, call.name);
  if (!level) return std::unexpected(level.error());
  auto ok_label = read_optional_string(call.args, call.name, "okLabel");
  if (!ok_label) return std::unexpected(ok_label.error());
  auto cancel_label = read_optional_string(call.args, call.name, "cancelLabel");
  if (!cancel_label) return std::unexpected(cancel_label.error());
  return MessageDialogOptions{title->value_or(""), std::move(*message), *level,
                              buttons,              std::move(*ok_label), std::move(*cancel_label)};
}

// Shapes the dialog result for the page. It gives null when the dialog returned no paths, the
// whole list when several were asked for, and otherwise only the first path, so ["/a","/b"] with
// multiple false gives "/a".
nlohmann::json chosen_paths(const std::optional<std::vector<std::string>>& paths, bool multiple) {
  if (!paths || paths->empty()) return nullptr;
  if (multiple) return *paths;
  return paths->front();
}

class DialogModule final : public Module {
 public:
  std::string_view name() const override { return "dialog"; }

  // message, confirm and ask share one reader and differ only in buttons; any other command is
  // rejected.
  void handle(std::string_view command, CommandCall call, HostServices& host) override {
    if (command == "open") return open(std::move(call), host);
    if (command == "save") return save(std::move(call), host);
    if (command == "message") return message(std::move(call), host, MessageButtons::Ok);
    if (command == "confirm") return message(std::move(call), host, MessageButtons::OkCancel);
    if (command == "ask") return message(std::move(call), host, MessageButtons::YesNo);
    reject_message(call, "Command " + call.name + " is not available here");
  }

 private:
  static void open(CommandCall call, HostServices& host) {
    auto options = read_optional_object(call.args, call.name, "options");
    if (!options) return reject_message(call, options.error());
    auto common = read_common(*options, call.name);
    if (!common) return reject_message(call, common.error());
    auto multiple = read_optional_bool(*options, call.name, "multiple");
    if (!multiple) return reject_message(call, multiple.error());
    auto directory = read_optional_bool(*options, call.name, "directory");
    if (!directory) return reject_message(call, directory.error());

    const bool many = multiple->value_or(false);
    OpenDialogOptions dialog{std::move(common->title), many, directory->value_or(false), std::move(common->filters),
                             std::move(common->default_path)};
    // The window label is copied before the call because the lambda below moves the call. C++
    // leaves the order of argument evaluation unspecified, so reading call.window_label inside the
    // argument list could see a moved-from string.
    const std::string window = call.window_label;
    host.backend.open_file_dialog(window, std::move(dialog),
                                  [call = std::move(call), many](std::optional<std::vector<std::string>> paths) mutable {
                                    resolve_value(call, chosen_paths(paths, many));
                                  });
  }

  static void save(CommandCall call, HostServices& host) {
    auto options = read_optional_object(call.args, call.name, "options");
    if (!options) return reject_message(call, options.error());
    auto common = read_common(*options, call.name);
    if (!common) return reject_message(call, common.error());

    SaveDialogOptions dialog{std::move(common->title), std::move(common->filters), std::move(common->default_path)};
    const std::string window = call.window_label;
    host.backend.save_file_dialog(window, std::move(dialog), [call = std::move(call)](std::optional<std::string> path) mutable {
      resolve_value(call, path ? nlohmann::json(*path) : nlohmann::json(nullptr));
    });
  }

  static void message(CommandCall call, HostServices& host, MessageButtons buttons) {
    auto dialog = read_message(call, buttons);
    if (!dialog) return reject_message(call, dialog.error());
    const std::string window = call.window_label;
    host.backend.message_dialog(window, std::move(*dialog), [call = std::move(call), buttons](bool confirmed) mutable {
      // An Ok-only message offers a single choice, so the page gets null whatever the backend
      // reports; confirm and ask get the boolean.
      if (buttons == MessageButtons::Ok) return resolve_value(call, nullptr);
      resolve_value(call, confirmed);
    });
  }
};

}  // namespace

std::unique_ptr<Module> init_dialog_module() { return std::make_unique<DialogModule>(); }

}  // namespace orbelune::webhost
