/*
 * Runs the real host inside the test process. start brings up a private Xvfb display and GTK,
 * starts the local server, builds an app with the opener, dialog and file-system modules and the
 * invoke dispatcher, then opens its windows through the GTK backend. It returns only once the
 * start page exposes window.__ORBELUNE__. run hands script to WebKit asynchronously and turns the
 * main loop until the reply arrives; invoke and navigate are built on run.
 */
#include "live_host.h"

#include "main_loop.h"

#include <thread>

#include "config/app_context.h"
#include "config/embedded_start_page.h"
#include "lib/handle_invoke.h"
#include "server/local_server.h"
#include "webhost/dialog_module.h"
#include "webhost/file_system_module.h"
#include "webhost/opener_module.h"

namespace orbelune::gtk_test {

std::unique_ptr<LiveHost> LiveHost::start(std::string& error) {
  std::unique_ptr<LiveHost> host(new LiveHost());
  host->m_display = std::make_unique<XvfbServer>();
  if (!host->m_display->running()) {
    error = "Xvfb did not start";
    return nullptr;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "GTK found no display";
    return nullptr;
  }
  // If the local server fails to start, start carries on and m_port stays 0.
  if (auto port = start_local_server()) host->m_port = *port;

  webhost::AppBuilder builder = webhost::new_app_builder();
  webhost::register_module(builder, webhost::init_opener_module());
  webhost::register_module(builder, webhost::init_dialog_module());
  webhost::register_module(builder, webhost::init_file_system_module());
  webhost::set_command_dispatcher(builder, handle_invoke);
  auto app = webhost::build_app(std::move(builder), config::build_app_context(config::embedded_start_page()));
  if (!app) {
    error = app.error();
    return nullptr;
  }
  // m_app is an optional because the App exists only after the LiveHost does; the backend is built
  // from it and then attached to it.
  host->m_app.emplace(std::move(*app));
  host->m_backend = std::make_shared<gtk::GtkBackend>(*host->m_app);
  host->m_app->attach_backend(host->m_backend);
  if (auto opened = host->m_backend->open_windows([] {}); !opened) {
    error = opened.error();
    return nullptr;
  }
  // The predicate calls run, which pumps the loop itself until the reply arrives; the outer pump
  // repeats this until the reply is the JSON string "object".
  if (!pump_until([&] { return host->run("return typeof window.__ORBELUNE__;").text == "\"object\""; })) {
    error = "the start page did not load with its bridge";
    return nullptr;
  }
  return host;
}

LiveHost::~LiveHost() {
  // The backend is released first, and the loop is pumped briefly so queued GTK callbacks run.
  // After the body, m_app is destroyed and then m_display, so the display outlives the app.
  m_backend.reset();
  pump_for(std::chrono::milliseconds(50));
}

WebKitWebView* LiveHost::view() const { return m_backend->web_view("main"); }
GtkWindow* LiveHost::window() const { return m_backend->window("main"); }

bool LiveHost::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return gtk_test::pump_until(done, timeout);
}

void LiveHost::pump_for(std::chrono::milliseconds duration) { gtk_test::pump_for(duration); }

ScriptResult LiveHost::run(const std::string& body, const std::string& argument) {
  struct Outcome {
    bool finished = false;
    ScriptResult result;
  };
  // The Outcome is shared with the callback through a heap copy of the pointer, which the callback
  // frees. If run times out and returns, a late callback still writes into a live Outcome.
  auto outcome = std::make_shared<Outcome>();
  auto* keep = new std::shared_ptr<Outcome>(outcome);
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  // The script sees `argument` as the string variable `text`.
  g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_string(argument.c_str()));
  webkit_web_view_call_async_javascript_function(
      view(), body.c_str(), -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        std::unique_ptr<std::shared_ptr<Outcome>> held(static_cast<std::shared_ptr<Outcome>*>(data));
        Outcome& out = **held;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        out.finished = true;
        if (!value) {
          out.result = {false, error ? error->message : "no value"};
          if (error) g_error_free(error);
          return;
        }
        // JSON has no undefined, so an undefined result is reported as the bare text "undefined".
        // Other values come back as JSON, so a string result "abc" arrives as "\"abc\"".
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        out.result = {true, json ? json : "undefined"};
        g_free(json);
        g_object_unref(value);
      },
      keep);
  if (!pump_until([&] { return outcome->finished; })) return {false, "timed out"};
  return outcome->result;
}

ScriptResult LiveHost::invoke(const std::string& cmd, const std::string& args_json) {
  const std::string body = R"JS(
    const call = JSON.parse(text);
    try {
      return { ok: true, value: await window.__ORBELUNE__.core.invoke(call.cmd, call.args) };
    } catch (error) {
      return { ok: false, value: error };
    }
  )JS";
  // args_json is spliced in unchanged and must be valid JSON. For example, cmd "ping" with "{}"
  // gives {"cmd":"ping","args":{}}.
  return run(body, R"({"cmd":)" + webhost::json_text(cmd) + R"(,"args":)" + args_json + "}");
}

bool LiveHost::navigate(const std::string& url) {
  webkit_web_view_load_uri(view(), url.c_str());
  // The wait needs loading to have stopped, the URI to match exactly, and the bridge to be
  // present. A redirect to any other URI therefore ends in the 10 s timeout.
  return pump_until([&] {
    const char* uri = webkit_web_view_get_uri(view());
    return !webkit_web_view_is_loading(view()) && uri && url == uri &&
           run("return typeof window.__ORBELUNE__;").text == "\"object\"";
  });
}

}  // namespace orbelune::gtk_test
