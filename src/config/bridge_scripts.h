#pragma once
// The host's bridge scripts, as the application embeds them.
#include "webhost/model/bridge_scripts.h"

namespace orbelune::config {

// The host's scripts as compiled in; a one-line placeholder stands for a script not written yet.
webhost::BridgeScripts embedded_bridge_scripts();

}  // namespace orbelune::config
