// Routing of one command call: the access check first, then the handler its key names.
#include <string>
#include <string_view>

#include "webhost/app_state.h"
#include "webhost/builtin_commands.h"
#include "webhost/command_arguments.h"
#include "webhost/model/access_check.h"

namespace orbelune::webhost {
namespace {

constexpr std::string_view kModulePrefix = "plugin:";

void reject_not_found(CommandCall& call) { reject_message(call, "Command " + call.name + " not found"); }

void route_module_call(AppState& state, CommandCall call) {
  // The host's handlers read named members; an application command reads its own.
  if (!call.args.is_object()) return reject_message(call, not_an_argument_object(call.name, "args", call.args));
  const std::string_view rest = std::string_view(call.name).substr(kModulePrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return reject_not_found(call);
  const std::string module_name(rest.substr(0, bar));
  const std::string command(rest.substr(bar + 1));

  if (is_builtin_command_set(module_name)) return handle_builtin_command(state, module_name, command, std::move(call));
  Module* module = state.find_module(module_name);
  if (!module) return reject_not_found(call);
  HostServices host{*state.backend, state.context};
  module->handle(command, std::move(call), host);
}

}  // namespace

void route_call(AppState& state, CommandCall call) {
  const CallSite site{call.origin, call.window_label, call.webview_label};
  if (auto access = check_access(state.context.access_table, state.context.app_origin, call.name, site); !access) {
    return reject_message(call, access.error());
  }
  if (call.name.starts_with(kModulePrefix)) return route_module_call(state, std::move(call));

  // The dispatcher moves a call it takes; one it leaves is still ours to answer.
  if (!state.dispatcher || !state.dispatcher(std::move(call))) reject_not_found(call);
}

}  // namespace orbelune::webhost
