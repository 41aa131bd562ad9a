#pragma once
// CRC-32 as ZIP uses it (the IEEE polynomial), computed incrementally.
#include <cstdint>
#include <span>

namespace orbelune::zip {

// Continues `crc` over `bytes`; start from 0.
std::uint32_t update_crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace orbelune::zip
