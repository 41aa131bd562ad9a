#pragma once
// The window icon: pixels of RGBA in the executable's read-only data.
#include <cstdint>
#include <span>

namespace orbelune::webhost {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;   // red, green, blue, alpha; rows from the top; borrowed
};

}  // namespace orbelune::webhost
