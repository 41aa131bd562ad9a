/*
 * Patches a tour page through two reads of one open descriptor. The first read feeds a PageScan
 * that checks UTF-8, looks for the marker and records where the first "</head>" starts. The second
 * read runs inside replace_file's writer and copies the page into the new file with the block
 * spliced in. Both passes share one buffer, so memory does not grow with the page.
 */
#include "package/host_style.h"

#include <fcntl.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "package/file_text.h"
#include "package/page_scan.h"

namespace orbelune {
namespace {

constexpr std::size_t kPageBuffer = 64 * 1024;

using Piece = std::expected<void, std::string>;

// The page again, with the block inserted where the scan found its place.
Piece write_patched(int page, std::optional<std::uint64_t> head_end, std::span<char> buffer, int out) {
  const auto copy = [out](std::string_view bytes) { return write_all_bytes(out, bytes); };
  // When no "</head>" was found, the block and a line feed go first, followed by the whole page.
  if (!head_end) {
    if (Piece written = write_all_bytes(out, std::string(kHostStyleBlock) + "\n"); !written) return written;
    return for_each_piece(page, 0, kToTheEnd, buffer, copy);
  }
  if (Piece written = for_each_piece(page, 0, *head_end, buffer, copy); !written) return written;
  // The block is indented by two spaces and goes just before the offset where "</head>" starts.
  // The copy then resumes at that same offset, so the tag follows the block's line feed.
  if (Piece written = write_all_bytes(out, "  " + std::string(kHostStyleBlock) + "\n"); !written) return written;
  return for_each_piece(page, *head_end, kToTheEnd, buffer, copy);
}

}  // namespace

std::expected<void, std::string> inject_host_style(const std::filesystem::path& page, std::size_t buffer_size) {
  assert(buffer_size > 0 && "an empty buffer would read every page as empty");
  // The descriptor stays open through both passes. Each read uses pread at an explicit offset, so
  // the second pass needs no rewind.
  const base::UniqueFd file(::open(page.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::unexpected(base::os_error_text(errno));
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  const std::span<char> pieces(buffer.get(), buffer_size);
  // The first pass only reads: the page is rewritten only once it is known to be UTF-8 and unpatched.
  PageScan scan;
  const auto feed = [&scan](std::string_view bytes) -> Piece {
    scan.feed(bytes);
    return {};
  };
  if (Piece read = for_each_piece(file.get(), 0, kToTheEnd, pieces, feed); !read) return read;
  if (!scan.valid_utf8()) return std::unexpected("stream did not contain valid UTF-8");
  if (scan.has_marker()) return {};  // patched before: no write at all
  // head_end is read only here, after the whole page has been scanned, so it is the first match in
  // the page.
  return replace_file(page, [&](int out) { return write_patched(file.get(), scan.head_end(), pieces, out); });
}

std::expected<void, std::string> inject_host_style(const std::filesystem::path& page) {
  return inject_host_style(page, kPageBuffer);
}

}  // namespace orbelune
