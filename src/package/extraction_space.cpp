#include "package/extraction_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/os_error.h"
#include "package/path_tree.h"
#include "zip/safe_path.h"

namespace orbelune {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > kMax / a ? kMax : a * b;
}

std::uint64_t ceil_divide(std::uint64_t size, std::uint64_t unit) { return size / unit + (size % unit != 0 ? 1 : 0); }

std::uint64_t whole_blocks(std::uint64_t size, std::uint64_t block_size) {
  return saturating_multiply(ceil_divide(size, block_size), block_size);
}

// What one name takes in its folder's listing, as ext4 lays it out: an 8-byte header and the name
// in 4-byte steps. No file system takes a name past 255 bytes, and the extraction stops at one.
constexpr std::uint64_t kLongestName = 255;
std::uint64_t listing_entry(std::size_t name_size) {
  return 8 + (std::min<std::uint64_t>(name_size, kLongestName) + 3) / 4 * 4;
}
constexpr std::uint64_t kEmptyListing = 24;  // "." and ".."

// The blocks of a folder whose listing takes `listing` bytes. One block holds a short listing; a
// longer one is indexed by the names' hashes, a root block over leaves that a split leaves at
// least half full, so its names may take twice their size, plus 8 bytes of index for each leaf.
std::uint64_t folder_blocks(std::uint64_t listing, std::uint64_t block_size) {
  if (listing <= block_size) return 1;
  const std::uint64_t leaves = ceil_divide(saturating_multiply(listing, 2), block_size);
  return saturating_add(saturating_add(leaves, 1), ceil_divide(saturating_multiply(leaves, 8), block_size));
}

constexpr std::uint8_t kFile = 1;
constexpr std::uint8_t kFolder = 2;

// The files and folders that the entries name, each once: the tree, and by its numbers what each
// item is and the largest size that a file of its path records. Nothing when the tree cannot hold
// them all.
struct NamedItems {
  PathTree tree;
  std::vector<std::uint8_t> kinds{0};  // kFile, kFolder or both (the extraction then fails)
  std::unordered_map<std::uint32_t, std::uint64_t> largest;
};

std::optional<NamedItems> named_items(std::span<const zip::EntryRecord> records) {
  NamedItems named;
  // Room for one item per component and for all the names' bytes, given at once: a deep name's
  // thousands of items are neither copied again and again nor given room for twice their count.
  // Names of empty components ("a////b") would claim far more than they need, hence the cap.
  constexpr std::size_t kMostReserved = std::size_t{1} << 20;
  std::size_t most_items = 0;
  std::size_t name_bytes = 0;
  for (const auto& record : records) {
    if (record.refused) break;
    most_items += 1 + static_cast<std::size_t>(std::ranges::count_if(record.name, zip::is_separator));
    name_bytes += record.name.size();
  }
  most_items = std::min(most_items, kMostReserved);
  named.tree.reserve(most_items, std::min(name_bytes, kMostReserved * 16));
  named.kinds.reserve(named.kinds.size() + most_items);
  for (const auto& record : records) {
    if (record.refused) break;
    const auto components = zip::safe_components(record.name);
    if (!components) continue;
    const bool names_folder = zip::names_folder(record.name);
    if (!names_folder && components->empty()) break;  // the folder itself cannot become a file
    std::uint32_t number = PathTree::kTop;
    for (std::size_t index = 0; index < components->size(); ++index) {
      const auto found = named.tree.find_or_add(number, (*components)[index]);
      if (!found) return std::nullopt;
      if (found->added) named.kinds.push_back(0);
      number = found->number;
      named.kinds[number] |= (names_folder || index + 1 < components->size()) ? kFolder : kFile;
    }
    if (names_folder) continue;
    std::uint64_t& size = named.largest[number];
    size = std::max(size, record.uncompressed_size);
  }
  return named;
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
  auto named = named_items(records);
  if (!named) return {kMax, kMax};
  // Each name is one entry in its folder's listing; the index that found the names is no longer needed.
  named->tree.drop_index();
  std::vector<std::uint64_t> listings(named->tree.size(), kEmptyListing);
  for (std::uint32_t number = 1; number < named->tree.size(); ++number) {
    std::uint64_t& listing = listings[named->tree.parent(number)];
    listing = saturating_add(listing, listing_entry(named->tree.name_size(number)));
  }
  ExtractionFootprint footprint;
  for (const auto& [number, size] : named->largest) {
    footprint.bytes = saturating_add(footprint.bytes, whole_blocks(size, block_size));
  }
  // The extraction folder exists already, with its first block.
  std::uint64_t blocks = folder_blocks(listings[PathTree::kTop], block_size) - 1;
  std::uint64_t folders = 0;
  for (std::uint32_t number = 1; number < named->tree.size(); ++number) {
    if ((named->kinds[number] & kFolder) == 0) continue;
    blocks = saturating_add(blocks, folder_blocks(listings[number], block_size));
    ++folders;
  }
  footprint.bytes = saturating_add(footprint.bytes, saturating_multiply(blocks, block_size));
  footprint.inodes = saturating_add(named->largest.size(), folders);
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
