#pragma once
// Files dragged onto the window: the toplevel takes the drop in place of the web view, which
// would otherwise navigate to the dropped file, and reports enter, leave and drop.
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace orbelune::gtk {

struct FileDropHandlers {
  std::function<void(const std::vector<std::string>&)> enter;   // with the dragged files' paths
  std::function<void()> leave;
  std::function<void(const std::vector<std::string>&)> drop;
};

// Local paths of a text/uri-list: file: URIs only, others skipped.
std::vector<std::string> local_paths(const gchar* const* uris);

class FileDropTarget {
 public:
  FileDropTarget(GtkWidget* window, GtkWidget* web_view, FileDropHandlers handlers);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer) noexcept;
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer) noexcept;
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer) noexcept;
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer) noexcept;
  static gboolean on_leave_settled(gpointer) noexcept;

  void cancel_pending_leave();

  GtkWidget* m_window;
  FileDropHandlers m_handlers;
  bool m_inside = false;          // an enter was reported and no leave yet
  bool m_enter_requested = false; // data asked for on entering, not yet come
  bool m_drop_pending = false;    // data asked for on the drop, not yet come
  guint m_leave_source = 0;
};

}  // namespace orbelune::gtk
