// Files dragged from another application onto the window reach the page as host events, and
// the web view does not open them itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "live_host.h"

namespace orbelune::gtk_test {
namespace {

using nlohmann::json;

// A small window at the screen's top left whose button drags the given files.
class DragSource {
 public:
  explicit DragSource(std::vector<std::string> uris) : m_uris(std::move(uris)) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(m_window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(m_window), 80, 80);
    GtkWidget* button = gtk_button_new_with_label("drag");
    static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(button, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                    gpointer self) noexcept {
                       auto& uris = static_cast<DragSource*>(self)->m_uris;
                       std::vector<gchar*> list;
                       for (auto& uri : uris) list.push_back(uri.data());
                       list.push_back(nullptr);
                       gtk_selection_data_set_uris(data, list.data());
                     }),
                     this);
    gtk_container_add(GTK_CONTAINER(m_window), button);
    gtk_widget_show_all(m_window);
  }
  ~DragSource() { gtk_widget_destroy(m_window); }

 private:
  GtkWidget* m_window;
  std::vector<std::string> m_uris;
};

// Runs xdotool with `steps` while the main loop turns, so both ends of the drag can answer.
bool drive_pointer(const std::string& steps) {
  gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"), const_cast<gchar*>(steps.c_str()), nullptr};
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, nullptr)) {
    return false;
  }
  bool finished = false;
  g_child_watch_add(pid, [](GPid child, gint, gpointer done) noexcept {
    *static_cast<bool*>(done) = true;
    g_spawn_close_pid(child);
  }, &finished);
  return LiveHost::pump_until([&] { return finished; }, std::chrono::seconds(20));
}

TEST(FileDrop, DraggedFilesBecomePageEventsInPlaceOfTheWebViewsOwnDrop) {
  std::string error;
  auto host = LiveHost::start(error);
  if (!host) GTEST_SKIP() << error;
  host->run(R"JS(
    window.__events = [];
    const { listen } = window.__ORBELUNE__.event;
    for (const name of ["drag-enter", "drag-leave", "drag-drop"]) {
      await listen(name, (event) => window.__events.push({ event: event.event, payload: event.payload }));
    }
  )JS");
  DragSource source({"file:///tmp/visite%20un.orbelune", "file:///tmp/notes.txt"});
  LiveHost::pump_for(std::chrono::milliseconds(300));

  // Into the window, out again, back in, and let go over the page.
  const std::string moves =
      "xdotool mousemove 40 40 sleep 0.3 mousedown 1 sleep 0.2 "
      "mousemove 50 50 sleep 0.1 mousemove 70 70 sleep 0.1 mousemove 150 200 sleep 0.1 "
      "mousemove 300 300 sleep 0.2 mousemove 400 400 sleep 0.3 "
      "mousemove 60 60 sleep 0.3 mousemove 40 40 sleep 0.3 "
      "mousemove 300 300 sleep 0.2 mousemove 500 500 sleep 0.3 mouseup 1 sleep 0.3";
  ASSERT_TRUE(drive_pointer(moves));
  ASSERT_TRUE(LiveHost::pump_until([&] { return host->run("return window.__events.length >= 4;").text == "true"; }));

  const json paths = {{"paths", {"/tmp/visite un.orbelune", "/tmp/notes.txt"}}};
  EXPECT_EQ(json::parse(host->run("return window.__events;").text),
            (json{{{"event", "drag-enter"}, {"payload", paths}},
                  {{"event", "drag-leave"}, {"payload", nullptr}},
                  {{"event", "drag-enter"}, {"payload", paths}},
                  {{"event", "drag-drop"}, {"payload", paths}}}));
  EXPECT_STREQ(webkit_web_view_get_uri(host->view()), "orbelune://localhost/index.html");
}

}  // namespace
}  // namespace orbelune::gtk_test
