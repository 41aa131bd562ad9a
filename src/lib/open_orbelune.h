#pragma once
// The host side of the open command: its argument in, its answer out.
#include "webhost/command_call.h"

namespace orbelune {

// Reads `path`, opens the package, and answers the page with the result object or the message.
// Runs on a worker of the task runtime; the file work happens here, synchronously.
void open_orbelune(webhost::CommandCall call);

}  // namespace orbelune
