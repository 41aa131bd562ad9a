#pragma once
// The application builder and the built application: modules, the dispatcher of application
// commands, and the entry points through which a window backend feeds calls and events in.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webhost/command_call.h"
#include "webhost/model/app_context.h"
#include "webhost/module.h"
#include "webhost/window_backend.h"

namespace orbelune::webhost {

// Takes an application command (a name without "plugin:") that passed the access check. Gives
// true when it took the call (moved it away to answer later); false leaves the call untouched,
// and the host rejects it with "Command <name> not found".
using CommandDispatcher = std::function<bool(CommandCall&&)>;

struct AppBuilder {
  std::vector<std::unique_ptr<Module>> modules;   // in registration order
  CommandDispatcher dispatcher;                   // none: every application command is not found
};

// A builder with the host's defaults: no module and no dispatcher.
AppBuilder new_app_builder();

// Adds the module behind those registered before it; one of the same name goes first.
void register_module(AppBuilder& builder, std::unique_ptr<Module> module);

// Replaces the builder's dispatcher.
void set_command_dispatcher(AppBuilder& builder, CommandDispatcher dispatcher);

// Where a page message comes from, as the backend knows it.
struct PageSite {
  std::string origin;          // the URL of the window's current top document
  std::string window_label;
  std::string webview_label;
};

struct AppState;

class App {
 public:
  explicit App(std::shared_ptr<AppState> state);
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  const AppContext& context() const;

  // Connects the window backend; must happen before the first call or event. The host keeps
  // only a weak reference for answers that come back after the App has gone.
  void attach_backend(std::shared_ptr<WindowBackend> backend);

  // Main thread. One message text from a page's channel (see window_backend.h); the reply
  // goes back through send_to_page.
  void receive_page_message(const PageSite& site, std::string_view text) noexcept;

  // Main thread. Routes one call: the access check, then the host's command sets and modules
  // for "plugin:" keys, the dispatcher for every other name. The call is always answered.
  void invoke(CommandCall call) noexcept;

  // Main thread. Files dragged over, out of, and dropped on a window: the page events
  // "drag-enter" and "drag-drop" with {"paths": [...]}, "drag-leave" with null.
  void drag_enter(std::string_view window_label, const std::vector<std::string>& paths);
  void drag_leave(std::string_view window_label);
  void drag_drop(std::string_view window_label, const std::vector<std::string>& paths);

  // Main thread. Sends an event to its listeners, in every window or in the one named.
  void emit(std::string_view event, const nlohmann::json& payload,
            std::optional<std::string_view> window_label = std::nullopt);

  // Main thread. The page of this web view has gone; its listeners go with it.
  void forget_page(std::string_view window_label, std::string_view webview_label);

 private:
  std::shared_ptr<AppState> m_state;
};

// Sets up every module with the context and makes the application. Errors: a module that
// cannot be set up, named with its error.
std::expected<App, std::string> build_app(AppBuilder&& builder, AppContext context);

}  // namespace orbelune::webhost
