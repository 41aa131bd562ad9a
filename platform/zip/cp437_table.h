#pragma once
// Unicode code points of the upper half of code page 437.
#include <array>
#include <cstdint>

namespace orbelune::zip {

// Index 0 is byte 0x80. The lower half is ASCII.
extern const std::array<char16_t, 128> cp437_upper_half;

}  // namespace orbelune::zip
