// serve PACKAGE...: the local server started as the application starts it, each package opened with
// the open command, then serving until standard input ends or the process is terminated.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "commands.h"
#include "package/open_command.h"
#include "server/local_server.h"

namespace orbelune::testtool {

static void wait_for_end_of_input() {
  char discard[256];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, discard, sizeof discard);
    if (got == 0 || (got < 0 && errno != EINTR)) return;
  }
}

int cmd_serve(Args args) {
  if (args.empty()) return usage_error("serve PACKAGE...");
  // As in the application, a server that did not start is no reason to stop: each open then fails.
  (void)start_local_server();
  for (const auto path : args) {
    const auto answer = answer_open_command(path);
    std::printf("%s\n", answer.json.c_str());
    std::fflush(stdout);
  }
  wait_for_end_of_input();
  return 0;
}

}  // namespace orbelune::testtool
