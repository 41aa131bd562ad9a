#pragma once
// The built application's state, shared by the App, its command sets and pending answers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webhost/app.h"
#include "webhost/event_hub.h"
#include "webhost/model/app_context.h"
#include "webhost/module.h"
#include "webhost/window_backend.h"

namespace orbelune::webhost {

struct AppState {
  AppContext context;
  std::vector<std::unique_ptr<Module>> modules;
  CommandDispatcher dispatcher;
  std::shared_ptr<WindowBackend> backend;
  EventHub events;

  Module* find_module(std::string_view name) const;

  // Main thread. Queues the event for each listener behind the answers already on their way,
  // so a page never sees an event for a listener whose id it has not been given yet.
  void emit(std::string_view event, const nlohmann::json& payload, std::optional<std::string_view> window_label);
};

// A responder that answers the page call `id` of that window's web view through the backend.
Responder page_responder(const std::shared_ptr<WindowBackend>& backend, std::string command, nlohmann::json id,
                         std::string window_label, std::string webview_label);

// The routing of App::invoke.
void route_call(AppState& state, CommandCall call);

}  // namespace orbelune::webhost
