#pragma once
// The application context: everything the application hands the web-view host, built once at
// start-up from data compiled into the application.
#include <expected>
#include <stdexcept>
#include <string>

#include "config/app_settings.h"
#include "config/bridge_scripts.h"
#include "config/embedded_file_table.h"
#include "config/product_info.h"
#include "config/window_icon.h"
#include "webhost/model/access_table.h"
#include "webhost/model/app_origin.h"

namespace orbelune::config {

struct AppContext {
  AppSettings settings;
  ProductInfo product_info;
  EmbeddedFileTable file_table;
  webhost::AppOrigin app_origin;   // where the host serves the file table
  WindowIcon window_icon;
  webhost::AccessTable access_table;
  BridgeScripts bridge_scripts;
};

// What went wrong while building the context: the fixed message and the underlying error.
struct ContextError {
  std::string message;   // "invalid built-in version", "invalid window pattern"
  std::string error;
};

// Builds the context; fails only when the built-in data is broken.
std::expected<AppContext, ContextError> try_build_app_context(EmbeddedFileTable table);

// Thrown by build_app_context after it has written its fatal report; the context thread's body
// catches it, ends, and start-up ends the process with exit code 101.
class ContextBuildFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The context thread's work. It never returns an error: on a failure it writes
// "<message>: <error>" to standard error and ends the thread abnormally (ContextBuildFailure).
AppContext build_app_context(EmbeddedFileTable table);

}  // namespace orbelune::config
