/*
 * Builds the application from a builder's modules and dispatcher into one shared AppState, then
 * feeds page messages, command calls and drag events into it. build_app sets the modules up in
 * registration order and stops at the first failure; the App itself holds only the state pointer.
 * A page message is parsed, wrapped in a CommandCall whose responder answers through the backend,
 * and handed to invoke, which passes it to route_call. Answers and events reach a page only as
 * tasks posted to the main thread, so a responder may be answered from any thread. Without an
 * attached backend, page messages are dropped, calls are rejected and events are ignored.
 */
#include "webhost/app.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "webhost/app_state.h"
#include "webhost/page_messages.h"

namespace orbelune::webhost {

AppBuilder new_app_builder() { return {}; }

void register_module(AppBuilder& builder, std::unique_ptr<Module> module) {
  // A module already registered under the same name is removed before the append. The new one
  // therefore replaces it but moves to the end of the order: registering A, B and then a new A
  // leaves B, A.
  std::erase_if(builder.modules, [&](const auto& held) { return held->name() == module->name(); });
  builder.modules.push_back(std::move(module));
}

void set_command_dispatcher(AppBuilder& builder, CommandDispatcher dispatcher) {
  builder.dispatcher = std::move(dispatcher);
}

std::expected<App, std::string> build_app(AppBuilder&& builder, AppContext context) {
  auto state = std::make_shared<AppState>();
  state->context = std::move(context);
  state->dispatcher = std::move(builder.dispatcher);
  for (auto& module : builder.modules) {
    // The first module that fails ends the build. Modules already set up have been moved into the
    // local state and are destroyed with it, and later modules are never set up.
    if (auto ready = module->set_up(state->context); !ready) {
      return std::unexpected("module " + std::string(module->name()) + ": " + ready.error());
    }
    // A module moves into the state only after its set_up succeeded.
    state->modules.push_back(std::move(module));
  }
  return App(std::move(state));
}

Module* AppState::find_module(std::string_view name) const {
  for (const auto& module : modules) {
    if (module->name() == name) return module.get();
  }
  return nullptr;
}

void AppState::emit(std::string_view event, const nlohmann::json& payload,
                    std::optional<std::string_view> window_label) {
  if (!backend) return;
  // Each matching listener gets its own message carrying its own id. The text is built here on the
  // calling thread, so the posted task only has to send it.
  for (auto& listener : events.listeners_of(event, window_label)) {
    backend->post_to_main([backend = backend.get(), text = event_message(event, listener.id, payload),
                           window = std::move(listener.window_label),
                           webview = std::move(listener.webview_label)]() mutable {
      backend->send_to_page(window, webview, std::move(text));
    });
  }
}

Responder page_responder(const std::shared_ptr<WindowBackend>& backend, std::string command, nlohmann::json id,
                         std::string window_label, std::string webview_label) {
  // The backend is held weakly, so a pending responder does not keep it alive. An answer that
  // arrives after the backend is gone is dropped.
  std::weak_ptr<WindowBackend> weak = backend;
  return Responder(std::move(command), [weak = std::move(weak), id = std::move(id), window = std::move(window_label),
                                        webview = std::move(webview_label)](Answer answer) mutable {
    // Any thread may answer; the page is only ever touched from the main thread.
    const auto backend = weak.lock();
    if (!backend) return;
    // The reply text is built on whichever thread answered; only the send runs on the main thread.
    backend->post_to_main([backend = backend.get(), text = reply_message(id, answer), window = std::move(window),
                           webview = std::move(webview)]() mutable {
      backend->send_to_page(window, webview, std::move(text));
    });
  });
}

App::App(std::shared_ptr<AppState> state) : m_state(std::move(state)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

const AppContext& App::context() const { return m_state->context; }

void App::attach_backend(std::shared_ptr<WindowBackend> backend) { m_state->backend = std::move(backend); }

void App::receive_page_message(const PageSite& site, std::string_view text) noexcept {
  try {
    PageCallReading reading = read_page_call(text);
    // A message without an id cannot be replied to, so it is dropped without an answer.
    if (!reading.id || !m_state->backend) return;
    // The message has an id but no readable call, so it is rejected with the reading's error under
    // an empty command name.
    if (!reading.call) {
      CommandCall refused{"", {}, site.origin, site.window_label, site.webview_label,
                          page_responder(m_state->backend, "", *reading.id, site.window_label, site.webview_label)};
      reject_message(refused, reading.error);
      return;
    }
    PageCall& page_call = *reading.call;
    // Braced initialization evaluates left to right, so cmd is copied into both the call and the
    // responder while page_call is still intact. The id is moved only into the responder.
    invoke(CommandCall{page_call.cmd, std::move(page_call.args), site.origin, site.window_label, site.webview_label,
                       page_responder(m_state->backend, page_call.cmd, std::move(page_call.id), site.window_label,
                                      site.webview_label)});
  } catch (...) {
    // Out of memory while reading a call: the responder, if made, has rejected it on unwinding.
    std::fputs("[Orbelune Viewer] a page message could not be handled\n", stderr);
  }
}

void App::invoke(CommandCall call) noexcept {
  try {
    // Calls that do not come through receive_page_message can arrive before any backend. They are
    // rejected through their own responder rather than dropped.
    if (!m_state->backend) return reject_message(call, "Command " + call.name + " arrived before the window");
    route_call(*m_state, std::move(call));
  } catch (...) {
    // The call has unwound with its responder, which rejected it.
    std::fputs("[Orbelune Viewer] a command call ended by an exception\n", stderr);
  }
}

// Gives {"paths": [...]}, with the paths in the order given.
static nlohmann::json paths_payload(const std::vector<std::string>& paths) {
  return nlohmann::json{{"paths", paths}};
}

void App::drag_enter(std::string_view window_label, const std::vector<std::string>& paths) {
  m_state->emit("drag-enter", paths_payload(paths), window_label);
}

// nullptr becomes the JSON null payload.
void App::drag_leave(std::string_view window_label) { m_state->emit("drag-leave", nullptr, window_label); }

void App::drag_drop(std::string_view window_label, const std::vector<std::string>& paths) {
  m_state->emit("drag-drop", paths_payload(paths), window_label);
}

void App::emit(std::string_view event, const nlohmann::json& payload, std::optional<std::string_view> window_label) {
  m_state->emit(event, payload, window_label);
}

void App::forget_page(std::string_view window_label, std::string_view webview_label) {
  m_state->events.forget_page(window_label, webview_label);
}

}  // namespace orbelune::webhost
