#pragma once
// The host's event loop on GTK: opens the configured windows, runs until the last one closes,
// and ends the process with the loop's exit code.
#include <functional>
#include <string>
#include <string_view>

#include "webhost/app.h"

namespace orbelune::gtk {

enum class RunEvent { Ready, Exit };
using RunEventHandler = std::function<void(RunEvent)>;

// The program name GTK and the window system know the application by: "Orbelune Viewer" gives
// "orbelune-viewer".
std::string program_name(std::string_view product_name);

// Initialises GTK, opens the windows and runs the loop on the calling thread until the last
// window has closed. Gives 0 then; 101 after writing "Failed to setup app: <error>" when there
// is no display or a window or its web view cannot be made.
int run_windows(webhost::App& app, const RunEventHandler& on_event);

// run_windows, then the process ends at once with its code: nothing that is still running
// (the local server, command tasks) is waited for.
[[noreturn]] void run_event_loop(webhost::App app, RunEventHandler on_event);

}  // namespace orbelune::gtk
