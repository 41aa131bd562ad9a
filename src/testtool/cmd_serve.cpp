#include <cstdio>

#include "commands.h"

namespace orbelune::testtool {

// Not built yet: the component behind this subcommand has not landed.
int cmd_serve(Args) {
  std::fputs("orbelune-testtool serve: not available in this build\n", stderr);
  return 2;
}

}  // namespace orbelune::testtool
