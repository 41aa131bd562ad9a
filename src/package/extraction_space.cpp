#include "package/extraction_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/os_error.h"
#include "zip/safe_path.h"

namespace orbelune {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > kMax / a ? kMax : a * b;
}

std::uint64_t whole_blocks(std::uint64_t size, std::uint64_t block_size) {
  const std::uint64_t blocks = size / block_size + (size % block_size != 0 ? 1 : 0);
  return saturating_multiply(blocks, block_size);
}

// Every folder on the way to `path`, and `path` itself when it names one.
void add_folders(const std::filesystem::path& path, bool names_folder, std::unordered_set<std::string>& folders) {
  std::filesystem::path prefix;
  for (auto component = path.begin(); component != path.end(); ++component) {
    if (!names_folder && std::next(component) == path.end()) break;
    prefix /= *component;
    folders.insert(prefix.native());
  }
}

struct FreeSpace {
  std::uint64_t block_size;
  std::uint64_t bytes;
  std::optional<std::uint64_t> inodes;  // nothing: the file system sets no limit
};

std::optional<FreeSpace> free_space(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // Space is handed out, and f_bavail counted, in fragments of f_frsize; f_bsize is only the
  // preferred size of a transfer.
  const std::uint64_t block_size = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  FreeSpace space{block_size, saturating_multiply(info.f_bavail, block_size), std::nullopt};
  if (info.f_files != 0) space.inodes = info.f_favail;
  return space;
}

}  // namespace

ExtractionFootprint extraction_footprint(std::span<const zip::EntryRecord> records, std::uint64_t block_size) {
  block_size = std::max<std::uint64_t>(block_size, 1);
  std::unordered_map<std::string, std::uint64_t> largest;  // by target path
  std::unordered_set<std::string> folders;
  for (const auto& record : records) {
    if (record.refused) break;
    const auto path = zip::safe_relative_path(record.name);
    if (!path) continue;
    const bool names_folder = zip::names_folder(record.name);
    if (!names_folder && path->empty()) break;  // the folder itself cannot become a file
    add_folders(*path, names_folder, folders);
    if (names_folder) continue;
    std::uint64_t& size = largest[path->native()];
    size = std::max(size, record.uncompressed_size);
  }
  ExtractionFootprint footprint;
  for (const auto& [path, size] : largest) {
    footprint.bytes = saturating_add(footprint.bytes, whole_blocks(size, block_size));
  }
  footprint.bytes = saturating_add(footprint.bytes, saturating_multiply(folders.size(), block_size));
  footprint.inodes = saturating_add(largest.size(), folders.size());
  return footprint;
}

std::expected<void, std::string> check_room_for(const zip::Archive& archive, const std::filesystem::path& folder) {
  const auto space = free_space(folder);
  if (!space) return {};
  const std::size_t count = zip::archive_entry_count(archive);
  std::vector<zip::EntryRecord> records;
  records.reserve(count);
  for (std::size_t index = 0; index < count; ++index) records.push_back(zip::archive_entry_record(archive, index));
  const ExtractionFootprint footprint = extraction_footprint(records, space->block_size);
  if (footprint.bytes > space->bytes || (space->inodes && footprint.inodes > *space->inodes)) {
    return std::unexpected(base::os_error_text(ENOSPC));
  }
  return {};
}

}  // namespace orbelune
