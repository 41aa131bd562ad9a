// `invoke ORIGIN NAME JSON`: builds the host as the application does, on the test backend,
// sends one call from a page of ORIGIN (a URL, or `app` for the start page) in the window
// "main", and prints "resolve <json>" or "reject <json>". Exit code 0 on resolve, 1 on reject.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "config/app_context.h"
#include "config/app_origin.h"
#include "config/embedded_start_page.h"
#include "lib/handle_invoke.h"
#include "server/local_server.h"
#include "webhost/app.h"
#include "webhost/dialog_module.h"
#include "webhost/file_system_module.h"
#include "webhost/opener_module.h"
#include "webhost/test_backend.h"

namespace orbelune::testtool {
namespace {

std::expected<webhost::App, std::string> build_host() {
  auto context = config::try_build_app_context(config::embedded_start_page());
  if (!context) return std::unexpected(context.error().message + ": " + context.error().error);
  webhost::AppBuilder builder = webhost::new_app_builder();
  webhost::register_module(builder, webhost::init_opener_module());
  webhost::register_module(builder, webhost::init_dialog_module());
  webhost::register_module(builder, webhost::init_file_system_module());
  webhost::set_command_dispatcher(builder, handle_invoke);
  return webhost::build_app(std::move(builder), std::move(*context));
}

}  // namespace

int cmd_invoke(Args args) {
  if (args.size() != 3) return usage_error("invoke ORIGIN NAME JSON");
  const std::string origin = args[0] == "app" ? std::string(config::kStartPageUrl) : std::string(args[0]);
  const auto arguments = nlohmann::json::parse(args[2], nullptr, false);
  if (arguments.is_discarded() || !arguments.is_object()) {
    std::fputs("orbelune-testtool invoke: JSON must be an object\n", stderr);
    return 2;
  }

  // As in the application: without a server the host still runs, and opens fail later.
  (void)start_local_server();
  auto app = build_host();
  if (!app) {
    std::fprintf(stderr, "orbelune-testtool invoke: %s\n", app.error().c_str());
    return 1;
  }
  auto backend = std::make_shared<webhost::TestBackend>();
  app->attach_backend(backend);

  webhost::TestPage page(*app, *backend, webhost::PageSite{origin, "main", "main"});
  const auto reply = page.wait_reply(page.send(args[1], arguments), std::chrono::minutes(10));
  if (!reply) {
    std::fputs("orbelune-testtool invoke: no answer\n", stderr);
    return 1;
  }
  const std::string value = reply->value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::printf("%s %s\n", reply->ok ? "resolve" : "reject", value.c_str());
  return reply->ok ? 0 : 1;
}

}  // namespace orbelune::testtool
