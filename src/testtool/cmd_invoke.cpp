#include <cstdio>

#include "commands.h"

namespace orbelune::testtool {

// Not built yet: the component behind this subcommand has not landed.
int cmd_invoke(Args) {
  std::fputs("orbelune-testtool invoke: not available in this build\n", stderr);
  return 2;
}

}  // namespace orbelune::testtool
