// The host's four bridge scripts, embedded from platform/webhost/scripts at build time.
#include "config/bridge_scripts.h"

#include <cstddef>
#include <cstdint>

namespace orbelune::config {
namespace {

#include "config/bridge_scripts.inc"

std::string_view as_text(const std::uint8_t* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

webhost::BridgeScripts embedded_bridge_scripts() {
  return {
      .core = as_text(core_js, core_js_size),
      .dialog = as_text(dialog_js, dialog_js_size),
      .fs = as_text(fs_js, fs_js_size),
      .opener = as_text(opener_js, opener_js_size),
  };
}

}  // namespace orbelune::config
