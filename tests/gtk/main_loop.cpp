/*
 * Turns the default GLib main context from the calling thread. pump_until drains every pending
 * event, tests the predicate, and sleeps 5 ms between rounds until a deadline. pump_for and
 * xdotool_pumping are both built on pump_until.
 */
#include "main_loop.h"

#include <gtk/gtk.h>

#include <thread>

namespace orbelune::gtk_test {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    // done is tested after the drain and before the deadline check, so the final round still
    // counts.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // The timeout is one second longer than the duration, so the predicate, not the deadline, ends
  // the wait.
  pump_until([&] { return std::chrono::steady_clock::now() > until; }, duration + std::chrono::seconds(1));
}

bool xdotool_pumping(const std::string& steps) {
  const std::string command = "xdotool " + steps;
  gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>(command.c_str()), nullptr};
  GPid pid = 0;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for the watch below, which marks it finished and
  // closes its pid.
  if (!g_spawn_async(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, nullptr)) {
    return false;
  }
  bool finished = false;
  g_child_watch_add(pid, [](GPid child, gint, gpointer done) noexcept {
    *static_cast<bool*>(done) = true;
    g_spawn_close_pid(child);
  }, &finished);
  return pump_until([&] { return finished; }, std::chrono::seconds(30));
}

}  // namespace orbelune::gtk_test
