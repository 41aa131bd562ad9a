#pragma once
// The application's window icon: 16 x 16 pixels of RGBA in the executable's read-only data.
#include "webhost/model/window_icon.h"

namespace orbelune::config {

webhost::WindowIcon window_icon();

}  // namespace orbelune::config
