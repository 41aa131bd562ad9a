// Decodes entry names: UTF-8 with replacement, code page 437, and the Info-ZIP Unicode Path field.
#include "zip/entry_name.h"

#include "base/utf8.h"

#include "zip/byte_cursor.h"
#include "zip/cp437_table.h"
#include "zip/crc32.h"
#include "zip/format.h"

namespace orbelune::zip {

static void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xc0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xe0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code_point & 0x3f));
  }
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
  return base::lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string decode_cp437(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) {
    append_utf8(out, byte < 0x80 ? char32_t{byte} : char32_t{cp437_upper_half[byte - 0x80u]});
  }
  return out;
}

// Header 0x7075: version 1, the CRC-32 of the raw name it stands for, then the name in UTF-8.
// A field whose CRC-32 differs was written for another name (the entry was renamed by a tool
// that did not know the field) and is ignored.
static bool read_unicode_path(std::span<const std::uint8_t> raw_name, std::span<const std::uint8_t> extra_field,
                              std::string& name) {
  ByteCursor fields(extra_field);
  while (fields.remaining() >= 4) {
    const std::uint16_t id = fields.uint16();
    const std::uint16_t size = fields.uint16();
    ByteCursor data(fields.sub(size));
    if (fields.overrun()) return false;
    if (id != format::info_zip_unicode_path_extra_field || size < 5) continue;
    const std::uint8_t version = data.uint8();
    const std::uint32_t name_crc32 = data.uint32();
    if (version != 1 || name_crc32 != update_crc32(0, raw_name)) continue;
    name = decode_utf8_lossy(data.sub(data.remaining()));
    return true;
  }
  return false;
}

std::string decode_entry_name(std::span<const std::uint8_t> raw_name, std::uint16_t flags,
                              std::span<const std::uint8_t> extra_field) {
  std::string name;
  if (read_unicode_path(raw_name, extra_field, name)) return name;
  if (flags & format::flag_language_encoding) return decode_utf8_lossy(raw_name);
  return decode_cp437(raw_name);
}

}  // namespace orbelune::zip
