/*
 * Answers the host's own "plugin:" command sets. handle_builtin_command picks a handler by set
 * name, and only app, event and window have one. Any other set, including ones
 * is_builtin_command_set accepts such as menu or tray, and any unknown command within a handled
 * set is rejected as not available. Every path through a handler ends in a single resolve_value or
 * reject_message, and failures while reading arguments become rejections carrying the
 * invalid-arguments text.
 */
#include "webhost/builtin_commands.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "webhost/command_arguments.h"

namespace orbelune::webhost {
namespace {

// For example, 1.2.3 with pre_release {"beta", "1"} and build_metadata {"7"} gives
// "1.2.3-beta.1+7". Empty lists add nothing.
std::string version_text(const SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  const auto append_all = [&](char lead, const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      text += i == 0 ? lead : '.';
      text += parts[i];
    }
  };
  append_all('-', version.pre_release);
  append_all('+', version.build_metadata);
  return text;
}

void not_available(CommandCall& call) { reject_message(call, "Command " + call.name + " is not available here"); }

void handle_app(AppState& state, std::string_view command, CommandCall& call) {
  if (command == "name") return resolve_value(call, state.context.product_info.product_name);
  if (command == "version") return resolve_value(call, version_text(state.context.product_info.product_version));
  if (command == "identifier") return resolve_value(call, state.context.settings.app_identifier);
  not_available(call);
}

// The name must be a string argument and must also pass is_valid_event_name; the error lists the
// allowed characters.
std::expected<std::string, std::string> read_event_name(const CommandCall& call) {
  auto event = read_command_argument(call, "event");
  if (!event) return event;
  if (!is_valid_event_name(*event)) {
    return std::unexpected(invalid_args_text(
        call.name, "event", "event names are made of letters, digits and the characters -, /, : and _"));
  }
  return event;
}

// Only a JSON unsigned integer counts as an id. A negative number, a fraction or a string gives
// nothing, and unlisten then rejects the call.
std::optional<std::uint64_t> read_listener_id(const CommandCall& call) {
  const auto found = call.args.find("eventId");
  if (found == call.args.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

// Both an absent payload and an explicit null give a JSON null payload.
nlohmann::json read_payload(const CommandCall& call) {
  const auto found = call.args.find("payload");
  return found == call.args.end() ? nlohmann::json(nullptr) : *found;
}

void handle_event(AppState& state, std::string_view command, CommandCall& call) {
  // Every event command needs a valid event name, so unlisten is refused over a bad name before
  // its id is even read.
  auto event = read_event_name(call);
  if (!event) return reject_message(call, event.error());

  if (command == "listen") {
    // Answers with the new listener id, registered for the calling window and web view.
    return resolve_value(call, state.events.listen(*event, call.window_label, call.webview_label));
  }
  if (command == "unlisten") {
    const auto id = read_listener_id(call);
    if (!id) return reject_message(call, invalid_args_text(call.name, "eventId", "expected a listener id"));
    // Passes the caller's own labels along with the id, and answers null whatever unlisten did
    // with it.
    state.events.unlisten(*id, call.window_label, call.webview_label);
    return resolve_value(call, nullptr);
  }
  if (command == "emit") {
    // A null target sends the event to listeners in every window; emit_to below limits it to the
    // window labelled by target.
    state.emit(*event, read_payload(call), std::nullopt);
    return resolve_value(call, nullptr);
  }
  if (command == "emit_to") {
    auto target = read_command_argument(call, "target");
    if (!target) return reject_message(call, target.error());
    state.emit(*event, read_payload(call), *target);
    return resolve_value(call, nullptr);
  }
  not_available(call);
}

void handle_window(AppState& state, std::string_view command, CommandCall& call) {
  // state.backend is used without a check here, relying on a backend being attached, which invoke
  // checks before routing.
  if (command == "title") return resolve_value(call, state.backend->window_title(call.window_label));
  if (command == "set_title") {
    auto title = read_command_argument(call, "title");
    if (!title) return reject_message(call, title.error());
    state.backend->set_window_title(call.window_label, *title);
    return resolve_value(call, nullptr);
  }
  not_available(call);
}

}  // namespace

// A linear search over nine names; the match is exact and case-sensitive.
bool is_builtin_command_set(std::string_view set) {
  static constexpr std::array<std::string_view, 9> sets = {"app",       "event", "image",   "menu",  "path",
                                                           "resources", "tray",  "webview", "window"};
  for (const auto name : sets) {
    if (name == set) return true;
  }
  return false;
}

void handle_builtin_command(AppState& state, std::string_view set, std::string_view command, CommandCall call) {
  if (set == "app") return handle_app(state, command, call);
  if (set == "event") return handle_event(state, command, call);
  if (set == "window") return handle_window(state, command, call);
  not_available(call);
}

}  // namespace orbelune::webhost
