#pragma once
// Whether a package's content fits on the extraction folder's file system, asked before any write.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "zip/archive.h"

namespace orbelune {

// The most bytes that extracting entries with these records, in this order, can write: the
// recorded sizes of the entries that become files, each target counted once at its largest (a
// later entry of the same path replaces the file). Entries with an unsafe name and folder entries
// write nothing; the count ends at the first entry that ends the extraction before writing (a
// refused one, or a file entry naming the folder itself). Saturates instead of wrapping around.
std::uint64_t extraction_size_bound(std::span<const zip::EntryRecord> records);

// Success when the archive's bound fits in the space that the folder's file system leaves free
// for the user; else the system's "No space left on device" text. A file system that cannot say
// how much it has free is not refused for that.
std::expected<void, std::string> check_room_for(const zip::Archive& archive, const std::filesystem::path& folder);

}  // namespace orbelune
