#pragma once
// Start-up: the local server, the host with its modules and dispatcher, the application context
// built on its own thread, then the host's event loop, which ends the process.
#include <expected>
#include <string>

#include "webhost/model/app_context.h"

namespace orbelune {

// Builds the context on a thread of its own with an 8 MiB stack, named "app-context", and waits
// for it. Errors: the thread could not be created (the fatal report's text), or the context
// build ended by its fatal error (empty text: it has written its own report).
std::expected<webhost::AppContext, std::string> build_context_on_own_thread(webhost::EmbeddedFileTable table);

// Does not return: the event loop ends the process with 0 when the last window has closed, and
// each fatal failure with 101.
[[noreturn]] void run_app();

}  // namespace orbelune
