#pragma once
// The window icon: 16 x 16 pixels of RGBA in the executable's read-only data.
#include <cstdint>
#include <span>

namespace orbelune::config {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;   // red, green, blue, alpha; rows from the top; borrowed
};

WindowIcon window_icon();

}  // namespace orbelune::config
