#pragma once
// Builds the application context, once at start-up, from the data compiled into the application.
#include <expected>
#include <stdexcept>
#include <string>

#include "webhost/model/app_context.h"

namespace orbelune::config {

// What went wrong while building the context: the fixed message and the underlying error.
struct ContextError {
  std::string message;   // "invalid built-in version", "invalid window pattern"
  std::string error;
};

// Builds the context; fails only when the built-in data is broken.
std::expected<webhost::AppContext, ContextError> try_build_app_context(webhost::EmbeddedFileTable table);

// Thrown by build_app_context after it has written its fatal report; the context thread's body
// catches it, ends, and start-up ends the process with exit code 101.
class ContextBuildFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The context thread's work. It never returns an error: on a failure it writes
// "<message>: <error>" to standard error and ends the thread abnormally (ContextBuildFailure).
webhost::AppContext build_app_context(webhost::EmbeddedFileTable table);

}  // namespace orbelune::config
