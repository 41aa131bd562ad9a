#pragma once
// Files dragged from another application: a small window of the test program whose button
// drags them, and the pointer moved by xdotool while this program's main loop answers.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace orbelune::e2e {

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

// Turns this program's main loop until `done` or the timeout; gives `done()`.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void pump_for(std::chrono::milliseconds duration);

// Runs `xdotool <steps>` to its end while the main loop turns.
bool xdotool_pumping(const std::string& steps);

}  // namespace orbelune::e2e
