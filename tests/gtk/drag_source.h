#pragma once
// Files dragged from another application: a small window of the test program whose button drags
// them while xdotool moves the pointer (see main_loop.h).
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace orbelune::gtk_test {

class DragSource {
 public:
  // A window at the screen's top left, 80x80; a drag starting at (40, 40) carries `paths`.
  explicit DragSource(const std::vector<std::string>& paths);
  ~DragSource();
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;

 private:
  GtkWidget* m_window;
  std::vector<std::string> m_uris;
};

}  // namespace orbelune::gtk_test
