#pragma once
// The host's own command sets: app, event, window, and the sets it grants but does not offer here.
#include <string_view>

#include "webhost/app_state.h"
#include "webhost/command_call.h"

namespace orbelune::webhost {

// True for the names of the host's own sets ("app", "event", "window", "menu", ...).
bool is_builtin_command_set(std::string_view set);

// Answers "plugin:<set>|<command>". Commands the host does not offer answer
// "Command <key> is not available here".
void handle_builtin_command(AppState& state, std::string_view set, std::string_view command, CommandCall call);

}  // namespace orbelune::webhost
