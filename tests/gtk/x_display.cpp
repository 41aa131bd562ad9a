#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orbelune::gtk_test {

XvfbServer::XvfbServer() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  m_pid = fork();
  if (m_pid == 0) {
    close(pipe_fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(pipe_fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  if (m_pid < 0) {
    close(pipe_fds[0]);
    return;
  }
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  pollfd wait_for{pipe_fds[0], POLLIN, 0};
  while (poll(&wait_for, 1, 10000) > 0) {
    char c;
    if (read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipe_fds[0]);
  if (number.empty()) return;
  m_display = ":" + number;
  setenv("DISPLAY", m_display.c_str(), 1);
  // Quiet GTK's and the file chooser's wish for a settings daemon and an accessibility bus.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
}

XvfbServer::~XvfbServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

}  // namespace orbelune::gtk_test
