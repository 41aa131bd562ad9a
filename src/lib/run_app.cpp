/*
 * Runs start-up in a fixed order: ignore SIGPIPE, start the local server, register the opener,
 * dialog and file-system modules and the command dispatcher, build the application context on a
 * dedicated thread with an 8 MiB stack, build the app, then hand it to the GTK event loop. A
 * failure to build the context or the app writes one report line to standard error and exits at
 * once with 101.
 */
#include "lib/run_app.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "base/os_error.h"
#include "config/app_context.h"
#include "config/embedded_start_page.h"
#include "gtk/event_loop.h"
#include "lib/handle_invoke.h"
#include "server/local_server.h"
#include "webhost/app.h"
#include "webhost/dialog_module.h"
#include "webhost/file_system_module.h"
#include "webhost/opener_module.h"

namespace orbelune {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
constexpr const char* kContextThreadName = "app-context";
constexpr int kFatal = 101;

// _Exit skips atexit handlers and static destructors, so every C output stream is flushed first by
// fflush(nullptr), or the report could be lost.
[[noreturn]] void fatal(const std::string& report) {
  std::fprintf(stderr, "%s\n", report.c_str());
  std::fflush(nullptr);
  std::_Exit(kFatal);
}

struct ContextJob {
  webhost::EmbeddedFileTable table;
  std::optional<webhost::AppContext> context;
};

// Runs on the new thread. The function is noexcept, so an escaping exception would terminate the
// process; the catch prevents that and leaves `context` empty as the failure signal.
void* build_context(void* data) noexcept {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    job->context.emplace(config::build_app_context(std::move(job->table)));
  } catch (...) {
    // build_app_context has written its own report; an empty result tells the waiting thread.
  }
  return nullptr;
}

}  // namespace

// The job lives on this function's stack, which works only because pthread_join waits for the
// thread before the job is read. If setting the stack size fails, the thread is never created and
// that error code is reported.
std::expected<webhost::AppContext, std::string> build_context_on_own_thread(webhost::EmbeddedFileTable table) {
  ContextJob job{std::move(table), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return std::unexpected("unable to create thread with 8MiB stack: " + base::os_error_text(rc));
  pthread_join(thread, nullptr);
  if (!job.context) return std::unexpected(std::string());
  return std::move(*job.context);
}

void run_app() {
  // A standard error that leads nowhere (its reader gone) must cost the lines, not the process.
  std::signal(SIGPIPE, SIG_IGN);
  // A server that cannot bind has written its failure line; the window opens all the same.
  (void)start_local_server();

  webhost::AppBuilder builder = webhost::new_app_builder();
  webhost::register_module(builder, webhost::init_opener_module());
  webhost::register_module(builder, webhost::init_dialog_module());
  webhost::register_module(builder, webhost::init_file_system_module());
  webhost::set_command_dispatcher(builder, handle_invoke);

  auto context = build_context_on_own_thread(config::embedded_start_page());
  // An empty error means the build thread has already written its own report, so a generic line
  // follows. Otherwise the error is the thread-creation failure text.
  if (!context) {
    if (!context.error().empty()) fatal(context.error());
    fatal("failed to create the application context: its thread ended by a fatal error");
  }

  auto app = webhost::build_app(std::move(builder), std::move(*context));
  if (!app) fatal("error while running application: " + app.error());

  gtk::run_event_loop(std::move(*app), [](gtk::RunEvent) {});
}

}  // namespace orbelune
