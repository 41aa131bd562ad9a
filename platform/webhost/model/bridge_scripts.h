#pragma once
// The scripts that publish the host's global script interface on every page.
#include <array>
#include <string_view>

namespace orbelune::webhost {

// Four UTF-8 scripts in the executable's read-only data, injected in this order.
struct BridgeScripts {
  std::string_view core;     // creates the global object (`core.invoke`, `event.listen`, ...)
  std::string_view dialog;   // adds `dialog`
  std::string_view fs;       // adds `fs`
  std::string_view opener;   // adds `opener`

  std::array<std::string_view, 4> in_order() const { return {core, dialog, fs, opener}; }
};

}  // namespace orbelune::webhost
