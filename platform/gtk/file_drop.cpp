/*
 * Makes the toplevel window the drop target for text/uri-list and turns GTK 3's drag signals into
 * enter, leave and drop reports that carry local paths. The first motion asks for the data so that
 * enter can carry paths; a drop asks again, and on_data tells the two answers apart by the request
 * flags. Each leave waits on a short timer that motion or a drop cancels, so the leave GTK sends
 * just before a drop is never reported. Exceptions from handlers are caught and logged inside
 * these callbacks.
 */
#include "gtk/file_drop.h"

#include <cstdio>

#include "gtk/glib_ptr.h"

namespace orbelune::gtk {
namespace {

// GTK 3 reports a leave just before every drop; a leave counts only when no drop follows soon.
constexpr guint kLeaveDelayMs = 60;

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

template <typename F>
void guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    std::fputs("[Orbelune Viewer] a file drop could not be reported\n", stderr);
  }
}

}  // namespace

// URIs that are not file: URIs fail to convert and are skipped; a null list gives an empty vector.
std::vector<std::string> local_paths(const gchar* const* uris) {
  std::vector<std::string> paths;
  if (!uris) return paths;
  for (auto* uri = uris; *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

FileDropTarget::FileDropTarget(GtkWidget* window, GtkWidget* web_view, FileDropHandlers handlers)
    : m_window(window), m_handlers(std::move(handlers)) {
  // Removes the web view's own drop handling so that the drag reaches the window instead.
  gtk_drag_dest_unset(web_view);
  static GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  // No default behaviour is set: the handlers below answer motion, ask for the data and finish the
  // drop themselves.
  gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(0), targets, 1, GDK_ACTION_COPY);
  g_signal_connect(window, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(window, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(window, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data), this);
}

// Removes the timer and every handler registered with this pointer, so no callback runs on a
// destroyed object.
FileDropTarget::~FileDropTarget() {
  cancel_pending_leave();
  g_signal_handlers_disconnect_by_data(m_window, this);
}

void FileDropTarget::cancel_pending_leave() {
  if (m_leave_source) g_source_remove(m_leave_source);
  m_leave_source = 0;
}

gboolean FileDropTarget::on_motion(GtkWidget* widget, GdkDragContext* drag, gint, gint, guint time,
                                   gpointer data) noexcept {
  auto* self = static_cast<FileDropTarget*>(data);
  self->cancel_pending_leave();
  if (!self->m_inside) {
    // The paths come with the data; the enter is reported when it arrives.
    self->m_inside = true;
    self->m_enter_requested = true;
    gtk_drag_get_data(widget, drag, uri_list_target(), time);
  }
  // Every motion is accepted as a copy, even before the data has arrived.
  gdk_drag_status(drag, GDK_ACTION_COPY, time);
  return TRUE;
}

void FileDropTarget::on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) noexcept {
  auto* self = static_cast<FileDropTarget*>(data);
  // A leave is ignored when nothing was entered or when a leave timer is already running.
  if (!self->m_inside || self->m_leave_source) return;
  self->m_leave_source = g_timeout_add(kLeaveDelayMs, on_leave_settled, self);
}

gboolean FileDropTarget::on_leave_settled(gpointer data) noexcept {
  auto* self = static_cast<FileDropTarget*>(data);
  self->m_leave_source = 0;
  self->m_inside = false;
  // A drag that left before its data came was never announced: the page hears neither end of it.
  if (self->m_enter_requested) {
    self->m_enter_requested = false;
    return G_SOURCE_REMOVE;
  }
  guarded([&] {
    if (self->m_handlers.leave) self->m_handlers.leave();
  });
  return G_SOURCE_REMOVE;
}

gboolean FileDropTarget::on_drop(GtkWidget* widget, GdkDragContext* drag, gint, gint, guint time,
                                 gpointer data) noexcept {
  auto* self = static_cast<FileDropTarget*>(data);
  self->cancel_pending_leave();
  // The drop is finished in on_data once its paths arrive; returning TRUE claims the drop here.
  self->m_drop_pending = true;
  gtk_drag_get_data(widget, drag, uri_list_target(), time);
  return TRUE;
}

void FileDropTarget::on_data(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* selection, guint,
                             guint time, gpointer data) noexcept {
  auto* self = static_cast<FileDropTarget*>(data);
  GStrvPtr uris(gtk_selection_data_get_uris(selection));
  const auto paths = local_paths(uris.get());
  // Data comes back in the order asked for: the enter's before the drop's.
  if (self->m_enter_requested) {
    self->m_enter_requested = false;
    guarded([&] {
      if (self->m_handlers.enter) self->m_handlers.enter(paths);
    });
    return;
  }
  // Data that matches neither request, such as an answer that arrives after the drag left, is
  // discarded.
  if (!self->m_drop_pending) return;
  self->m_drop_pending = false;
  self->m_inside = false;
  // Success TRUE and delete FALSE: the drag source keeps its files.
  gtk_drag_finish(drag, TRUE, FALSE, time);
  guarded([&] {
    if (self->m_handlers.drop) self->m_handlers.drop(paths);
  });
}

}  // namespace orbelune::gtk
