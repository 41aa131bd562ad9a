#pragma once
// A host module: a named set of commands that pages reach as "plugin:<name>|<command>".
#include <expected>
#include <string>
#include <string_view>

#include "webhost/command_call.h"
#include "webhost/model/app_context.h"
#include "webhost/window_backend.h"

namespace orbelune::webhost {

// What a module may use while it handles a call.
struct HostServices {
  WindowBackend& backend;
  const AppContext& context;
};

class Module {
 public:
  virtual ~Module() = default;

  virtual std::string_view name() const = 0;

  // Called once when the application is built; an error stops the build.
  virtual std::expected<void, std::string> set_up(const AppContext&) { return {}; }

  // Handles one call that passed the access check, on the main thread. It answers through the
  // call, now or later (a dialog's completion, a task); it must not block.
  virtual void handle(std::string_view command, CommandCall call, HostServices& host) = 0;
};

// Builds a module's scope from the global scope the access table holds under the module's name;
// a module without one keeps `scope` as it is. `Scope::from_entries(allowed, denied)` compiles it.
template <typename Scope>
std::expected<void, std::string> load_global_scope(const AppContext& context, std::string_view module,
                                                   Scope& scope) {
  const auto& scopes = context.access_table.global_scopes;
  const auto found = scopes.find(module);
  if (found == scopes.end()) return {};
  auto loaded = Scope::from_entries(found->second.allowed, found->second.denied);
  if (!loaded) return std::unexpected(loaded.error());
  scope = std::move(*loaded);
  return {};
}

}  // namespace orbelune::webhost
