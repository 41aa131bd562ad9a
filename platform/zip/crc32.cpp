// CRC-32 through libdeflate, whose folding implementation is several times faster than zlib's.
#include "zip/crc32.h"

#include <libdeflate.h>

namespace orbelune::zip {

std::uint32_t update_crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

}  // namespace orbelune::zip
