#pragma once
// The application's command dispatcher.
#include "webhost/command_call.h"

namespace orbelune {

// Takes exactly the command "open_orbelune" (the same 13 bytes) and starts it as a task;
// gives true then. Any other name: false, the call left untouched for the host to reject.
// Never blocks.
bool handle_invoke(webhost::CommandCall&& call);

}  // namespace orbelune
