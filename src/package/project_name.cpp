/*
 * Opens project.json in the extraction folder and streams it through a ProjectNameScan in 64 KiB
 * pieces, so memory stays fixed however long the file is. A failed open, a read error or an early
 * stop on a failed scan gives nothing; otherwise the scan's finish decides.
 */
#include "package/project_name.h"

#include <fcntl.h>

#include <cstddef>
#include <memory>

#include "base/unique_fd.h"
#include "package/file_text.h"
#include "package/project_name_scan.h"

namespace orbelune {
namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

std::optional<std::string> read_project_name(const std::filesystem::path& extraction_folder) {
  const base::UniqueFd file(::open((extraction_folder / "project.json").c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  // Skips zeroing the buffer, which is reused for every piece.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBuffer);
  ProjectNameScan scan;
  const auto read = for_each_piece(file.get(), 0, kToTheEnd, {buffer.get(), kReadBuffer},
                                   [&scan](std::string_view bytes) -> std::expected<void, std::string> {
                                     scan.feed(bytes);
                                     // Once no later byte can give a name, the rest is not read.
                                     if (scan.failed()) return std::unexpected(std::string());
                                     return {};
                                   });
  if (!read) return std::nullopt;
  return std::move(scan).finish();
}

}  // namespace orbelune
