/*
 * Builds a small GTK window whose one button acts as a drag source for a list of files, and turns
 * this program's main loop while an external xdotool process moves the pointer. The constructor
 * converts the paths to URIs, shows the window and pumps for 300 ms so the window is on screen
 * before any drag starts. During a drag, GTK asks the button for its data and gets the stored URIs
 * as text/uri-list. xdotool_pumping runs the pointer steps in the background and keeps pumping, so
 * this program can answer the drag while it runs.
 */
#include "drag_source.h"

#include <thread>

namespace orbelune::e2e {

DragSource::DragSource(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // g_filename_to_uri returns null for a path it cannot convert; an empty string is stored in
    // its place, and g_free accepts null.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    m_uris.emplace_back(uri ? uri : "");
    g_free(uri);
  }
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(m_window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(m_window), 80, 80);
  GtkWidget* button = gtk_button_new_with_label("drag");
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK. The
  // DragSource itself is passed as user data, so it must outlive the button.
  g_signal_connect(button, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                  gpointer self) noexcept {
                     std::vector<gchar*> list;
                     for (auto& uri : static_cast<DragSource*>(self)->m_uris) list.push_back(uri.data());
                     // gtk_selection_data_set_uris takes a null-terminated array; the pointers
                     // point into m_uris and are used during the call.
                     list.push_back(nullptr);
                     gtk_selection_data_set_uris(data, list.data());
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(m_window), button);
  gtk_widget_show_all(m_window);
  pump_for(std::chrono::milliseconds(300));
}

DragSource::~DragSource() {
  gtk_widget_destroy(m_window);
  // Pumping lets the destroy be processed before the next test starts.
  pump_for(std::chrono::milliseconds(50));
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // The extra second keeps the outer timeout from firing before the predicate's own deadline.
  pump_until([&] { return std::chrono::steady_clock::now() > until; }, duration + std::chrono::seconds(1));
}

bool xdotool_pumping(const std::string& steps) {
  const std::string command = "xdotool " + steps;
  gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>(command.c_str()), nullptr};
  GPid pid = 0;
  // DO_NOT_REAP_CHILD is required for g_child_watch_add to report the exit. Running through sh -c
  // lets `steps` hold several shell-parsed commands.
  if (!g_spawn_async(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, nullptr)) {
    return false;
  }
  bool finished = false;
  // The watch fires from the default main context, which pump_until turns; it sets `finished` and
  // closes the pid.
  g_child_watch_add(pid, [](GPid child, gint, gpointer done) noexcept {
    *static_cast<bool*>(done) = true;
    g_spawn_close_pid(child);
  }, &finished);
  return pump_until([&] { return finished; }, std::chrono::seconds(30));
}

}  // namespace orbelune::e2e
