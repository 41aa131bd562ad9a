#pragma once
// The context the application builds from its built-in data, made once per test program.
#include "config/app_context.h"
#include "config/embedded_start_page.h"

namespace orbelune::config {

inline const webhost::AppContext& built_context() {
  static const webhost::AppContext built = *try_build_app_context(embedded_start_page());
  return built;
}

}  // namespace orbelune::config
