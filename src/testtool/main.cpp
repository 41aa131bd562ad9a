// orbelune-testtool: the application's operations on the command line, for tests and benchmarks.
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace orbelune::testtool {

// Every subcommand reports bad arguments through this function. The %.*s form prints the
// string_view by its size because its data need not end in a null byte. It returns 2, the same
// exit code main uses for an unknown command.
int usage_error(std::string_view usage) {
  std::fprintf(stderr, "usage: orbelune-testtool %.*s\n", static_cast<int>(usage.size()), usage.data());
  return 2;
}

}  // namespace orbelune::testtool

int main(int argc, char** argv) {
  using namespace orbelune::testtool;
  struct Command {
    std::string_view name;
    int (*run)(Args);
  };
  static constexpr Command commands[] = {
      {"extract", cmd_extract}, {"open", cmd_open}, {"serve", cmd_serve},
      {"context", cmd_context}, {"acl", cmd_acl},   {"invoke", cmd_invoke},
  };
  // Copies argv after the program name into views. The first view selects the subcommand and
  // subspan(1) passes the rest, so "open a.pkg" runs cmd_open with just ["a.pkg"].
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (!args.empty()) {
    for (const auto& command : commands) {
      if (args.front() == command.name) return command.run(Args(args).subspan(1));
    }
  }
  // Reached with no arguments or an unmatched name; exits with 2 like any usage error.
  std::fputs("usage: orbelune-testtool extract|open|serve|context|acl|invoke ...\n", stderr);
  return 2;
}
