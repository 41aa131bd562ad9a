#pragma once
// Decoding of stored entry names into UTF-8 text.
#include <cstdint>
#include <span>
#include <string>

namespace orbelune::zip {

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);

// The bytes read as code page 437.
std::string decode_cp437(std::span<const std::uint8_t> bytes);

// The entry's name: from an Info-ZIP Unicode Path extra field whose CRC-32 matches the raw name,
// else the raw name as UTF-8 when the language encoding flag is set, else as code page 437.
std::string decode_entry_name(std::span<const std::uint8_t> raw_name, std::uint16_t flags,
                              std::span<const std::uint8_t> extra_field);

}  // namespace orbelune::zip
