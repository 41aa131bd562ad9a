#pragma once
// What patching a tour page needs to know of it, gathered in one pass over pieces of any size.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace orbelune {

class PageScan {
 public:
  // The page's next bytes; what is looked for may run across pieces.
  void feed(std::string_view piece);

  // After the last piece: whether the whole page is UTF-8.
  bool valid_utf8() const { return m_utf8.valid(); }
  // Whether the host style's marker occurs anywhere.
  bool has_marker() const { return m_marker; }
  // The offset of the first lower-case "</head>", if any.
  std::optional<std::uint64_t> head_end() const { return m_head_end; }

 private:
  std::optional<std::uint64_t> find(std::string_view pattern, std::string_view piece) const;

  base::Utf8Validator m_utf8;
  std::string m_tail;      // the last bytes before the piece, as many as a match may start in
  std::uint64_t m_seen = 0;  // bytes before the piece
  bool m_marker = false;
  std::optional<std::uint64_t> m_head_end;
};

}  // namespace orbelune
