/*
 * Starts GTK under a program name made from the product name, hands a GtkBackend to the App, opens
 * the windows and runs the GTK main loop until every window has closed, reporting Ready before the
 * loop and Exit after it. run_event_loop then flushes stdio and ends the process with the
 * resulting code.
 */
#include "gtk/event_loop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

#include "gtk/gtk_backend.h"

namespace orbelune::gtk {
namespace {

constexpr int kSetupFailed = 101;

int setup_failed(const std::string& error) {
  std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
  return kSetupFailed;
}

}  // namespace

// Keeps ASCII letters and digits, lowercased, and turns each run of other characters into one
// hyphen, never leading or trailing: "  My App 2!" gives "my-app-2".
std::string program_name(std::string_view product_name) {
  std::string name;
  for (const unsigned char c : product_name) {
    if (std::isalnum(c)) {
      name += static_cast<char>(std::tolower(c));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

int run_windows(webhost::App& app, const RunEventHandler& on_event) {
  // Before GTK starts, so the window class and the data folders carry the application's name.
  g_set_prgname(program_name(app.context().settings.product_name).c_str());
  if (!gtk_init_check(nullptr, nullptr)) return setup_failed("cannot open the display");

  auto backend = std::make_shared<GtkBackend>(app);
  app.attach_backend(backend);
  // The all_closed callback quits the loop that gtk_main starts below; a failure to open returns
  // 101 before Ready is reported.
  if (auto opened = backend->open_windows([] { gtk_main_quit(); }); !opened) return setup_failed(opened.error());
  if (on_event) on_event(RunEvent::Ready);
  gtk_main();
  if (on_event) on_event(RunEvent::Exit);
  return 0;
}

void run_event_loop(webhost::App app, RunEventHandler on_event) {
  const int code = run_windows(app, on_event);
  // _Exit skips destructors and atexit handlers, so buffered output is flushed by hand first.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace orbelune::gtk
