#pragma once
// A private Xvfb server for one test program, on a display number the server picks itself.
#include <string>
#include <sys/types.h>

namespace orbelune::gtk_test {

class XvfbServer {
 public:
  // Starts Xvfb with a 1280x1024 screen and sets DISPLAY for this process (and so for the
  // programs it starts). Gives up after a few seconds; `running()` then says false.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return m_pid > 0 && !m_display.empty(); }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;   // ":7"
};

}  // namespace orbelune::gtk_test
