#pragma once
// Whether a package's content fits on the extraction folder's file system, asked before any write.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "zip/archive.h"

namespace orbelune {

// What extracting entries takes on a file system: data in whole blocks, and one inode per item.
struct ExtractionFootprint {
  std::uint64_t bytes = 0;
  std::uint64_t inodes = 0;

  bool operator==(const ExtractionFootprint&) const = default;
};

// The most that extracting entries with these records, in this order, can take on a file system
// of `block_size`-byte blocks: each file at its recorded size rounded up to whole blocks (an
// empty file takes none), each folder that the paths name the blocks of its listing, one at the
// least (each name in it 8 bytes and itself, up to 255 bytes, in 4-byte steps, as on ext4; past
// one block, twice that and an index, as the leaves of a hashed listing may be left half full),
// and one inode for each file and folder. The extraction folder has its first block already, so
// only its listing's blocks past that one count. A target path counts once, at its largest (a
// later entry of the same path replaces the file); folders count whether or not they exist
// already. Entries with an unsafe name write nothing; the count ends at the first entry that ends
// the extraction before writing (a refused one, or a file entry naming the folder itself).
// Saturates instead of wrapping around. Memory and time follow the names' total length.
ExtractionFootprint extraction_footprint(std::span<const zip::EntryRecord> records, std::uint64_t block_size);

// Success when the archive's footprint fits in the blocks and the inodes that the folder's file
// system leaves free for the user; else the system's "No space left on device" text. A file system
// that cannot say what it has free, or that sets no inode limit, is not refused for that.
std::expected<void, std::string> check_room_for(const zip::Archive& archive, const std::filesystem::path& folder);

}  // namespace orbelune
