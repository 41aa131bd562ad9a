/*
 * Builds a visible window at the screen's top left holding one button that is a drag source for
 * text/uri-list, and hands out the given paths as file URIs when the drop side asks for them. The
 * constructor pumps the main loop so the window is mapped before a drag starts, and the destructor
 * pumps again so it is gone before the next test.
 */
#include "drag_source.h"

#include "main_loop.h"

namespace orbelune::gtk_test {

DragSource::DragSource(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    // A path that has no file URI, such as a relative one, is kept as an empty string.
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
  g_signal_connect(button, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                  gpointer self) noexcept {
                     // gtk_selection_data_set_uris expects a null-ended array; the pointers into
                     // m_uris stay valid for the call.
                     std::vector<gchar*> list;
                     for (auto& uri : static_cast<DragSource*>(self)->m_uris) list.push_back(uri.data());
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
  pump_for(std::chrono::milliseconds(50));
}

}  // namespace orbelune::gtk_test
