/*
 * Scans a page piece by piece for the style marker, the first "</head>" and valid UTF-8. It keeps
 * only the last few bytes of earlier pieces, so a pattern split across reads is still found at its
 * offset from the page start.
 */
#include "package/page_scan.h"

#include <algorithm>

#include "package/host_style.h"

namespace orbelune {
namespace {

constexpr std::string_view kHeadEnd = "</head>";
// The tail holds one byte less than the longer pattern, so it can never contain a whole match that
// an earlier piece already showed.
constexpr std::size_t kTailLength = std::max(kHostStyleMarker.size(), kHeadEnd.size()) - 1;

}  // namespace

// A match that starts in the tail was not seen with the earlier pieces; it comes before any that
// starts in this piece.
std::optional<std::uint64_t> PageScan::find(std::string_view pattern, std::string_view piece) const {
  const std::size_t tail_length = std::min(m_tail.size(), pattern.size() - 1);
  const std::string_view tail = std::string_view(m_tail).substr(m_tail.size() - tail_length);
  if (tail_length > 0) {
    const std::string seam = std::string(tail) + std::string(piece.substr(0, pattern.size() - 1));
    const std::size_t at = seam.find(pattern);
    // For example, with 10 bytes seen and a 3-byte tail, a match at seam index 1 starts at page
    // offset 10 - 3 + 1 = 8.
    if (at != std::string::npos) return m_seen - tail_length + at;
  }
  const std::size_t at = piece.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  return m_seen + at;
}

void PageScan::feed(std::string_view piece) {
  m_utf8.feed(piece);
  if (!m_marker) m_marker = find(kHostStyleMarker, piece).has_value();
  // Once the first "</head>" is found, later pieces are not searched for it.
  if (!m_head_end) m_head_end = find(kHeadEnd, piece);
  if (piece.size() >= kTailLength) {
    m_tail.assign(piece.substr(piece.size() - kTailLength));
  } else {
    m_tail.append(piece);
    // Short pieces are appended to the tail, which is then trimmed to its last kTailLength bytes.
    if (m_tail.size() > kTailLength) m_tail.erase(0, m_tail.size() - kTailLength);
  }
  m_seen += piece.size();
}

}  // namespace orbelune
