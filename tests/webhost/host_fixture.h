/*
 * Builds an App the way the application does, with the opener, dialog and file system modules and
 * handle_invoke as the command dispatcher, then attaches a shared TestBackend that records what
 * the host sends and asks for. Host takes its context from the embedded start page unless a test
 * passes a changed one. page() opens a TestPage whose web view label equals its window label.
 */
#pragma once
// A host built like the application's, with the real context, on the test backend.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "config/app_context.h"
#include "config/app_origin.h"
#include "config/embedded_start_page.h"
#include "lib/handle_invoke.h"
#include "webhost/app.h"
#include "webhost/dialog_module.h"
#include "webhost/file_system_module.h"
#include "webhost/opener_module.h"
#include "webhost/test_backend.h"

namespace orbelune::webhost::testing {

inline const std::string kStartPage{config::kStartPageUrl};
inline const std::string kTourPage = "http://127.0.0.1:8765/orbelune-17979cfe362a0000/web/tour/index.html";

inline App make_app(AppContext context) {
  AppBuilder builder = new_app_builder();
  register_module(builder, init_opener_module());
  register_module(builder, init_dialog_module());
  register_module(builder, init_file_system_module());
  set_command_dispatcher(builder, handle_invoke);
  auto app = build_app(std::move(builder), std::move(context));
  // A failed build stops the whole test run here, so tests never see a half-built App.
  if (!app) std::abort();
  return std::move(*app);
}

struct Host {
  explicit Host(AppContext context = config::build_app_context(config::embedded_start_page()))
      : app(make_app(std::move(context))) {
    app.attach_backend(backend);
  }

  TestPage page(const std::string& origin, const std::string& window = "main") {
    return TestPage(app, *backend, PageSite{origin, window, window});
  }

  // Declared before app, so the backend exists when the constructor body attaches it, and it
  // outlives app on destruction.
  std::shared_ptr<TestBackend> backend = std::make_shared<TestBackend>();
  App app;
};

// The reply's value as compact JSON text.
inline std::string value_text(const PageReply& reply) { return reply.value.dump(); }

}  // namespace orbelune::webhost::testing
