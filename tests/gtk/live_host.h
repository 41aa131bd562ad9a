#pragma once
// The real host (real context, modules, dispatcher and local server) on the GTK backend, with
// one window on the start page, driven from the test: script runs in the page's own world and
// the main loop turns only while the test waits.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "gtk/gtk_backend.h"
#include "webhost/app.h"
#include "x_display.h"

namespace orbelune::gtk_test {

// What a script gave: its value as JSON text, or the text of its error.
struct ScriptResult {
  bool ok = false;
  std::string text;
};

class LiveHost {
 public:
  // Null when there is no display or the window could not be made; `error` says why.
  static std::unique_ptr<LiveHost> start(std::string& error);
  ~LiveHost();

  WebKitWebView* view() const;
  GtkWindow* window() const;
  std::uint16_t server_port() const { return m_port; }

  // Turns the main loop until `done` or the timeout; gives `done()`.
  static bool pump_until(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
  static void pump_for(std::chrono::milliseconds duration);

  // Runs `body` as an async function in the page world, with `text` bound to `argument`.
  ScriptResult run(const std::string& body, const std::string& argument = "");

  // core.invoke(cmd, args) from the page: {"ok":true,"value":...} or {"ok":false,"value":error}.
  ScriptResult invoke(const std::string& cmd, const std::string& args_json = "{}");

  // Loads `url` and waits until the bridge is there.
  bool navigate(const std::string& url);

 private:
  LiveHost() = default;

  std::unique_ptr<XvfbServer> m_display;
  std::optional<webhost::App> m_app;
  std::shared_ptr<gtk::GtkBackend> m_backend;
  std::uint16_t m_port = 0;
};

}  // namespace orbelune::gtk_test
