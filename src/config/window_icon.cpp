// The window icon's pixels, rendered from icons/orbelune.svg and embedded at build time.
#include "config/window_icon.h"

#include <cstddef>

namespace orbelune::config {
namespace {

#include "config/window_icon.inc"

constexpr std::uint32_t icon_side = 16;
static_assert(window_icon_rgba_size == icon_side * icon_side * 4, "icons/16x16.rgba must hold 16 x 16 RGBA pixels");

}  // namespace

webhost::WindowIcon window_icon() { return {icon_side, icon_side, {window_icon_rgba, window_icon_rgba_size}}; }

}  // namespace orbelune::config
