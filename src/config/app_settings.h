#pragma once
// The application's settings: identity, the one window, security and bundle settings.
#include "webhost/model/app_settings.h"

namespace orbelune::config {

// The built-in settings.
webhost::AppSettings make_app_settings();

}  // namespace orbelune::config
