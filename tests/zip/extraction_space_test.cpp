// The bound on what an extraction takes on disk: which entries count, in blocks and in inodes.
#include "package/extraction_space.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orbelune {
namespace {

using zip::EntryRecord;

TEST(ExtractionFootprint, CountsBlocksAndInodesOfWhatTheExtractionWrites) {
  constexpr std::uint64_t block = 4096;
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* label;
    std::vector<EntryRecord> records;
    ExtractionFootprint want;  // bytes, inodes
  } cases[] = {
      {"each file takes whole blocks, each folder one",
       {{"a.txt", 10}, {"web/b.txt", 20}, {"c.bin", block + 1}},
       {5 * block, 4}},
      {"an empty file takes an inode and no block", {{"empty", 0}}, {0, 1}},
      {"unsafe names write nothing",
       {{"../x", 100}, {"/x", 100}, {"\\x", 100}, {"C:x", 100}, {"a/../../x", 100}, {"ok", 1}},
       {block, 1}},
      {"folder entries take a folder's share, whatever size they record",
       {{"dir/", 100}, {"dir\\", 100}, {"dir/f", 5}},
       {2 * block, 2}},
      {"each folder on the paths counts once", {{"a/b/c/f", 1}, {"a/b/g", 1}, {"a/h", 1}}, {6 * block, 6}},
      {"a path is counted once, at its largest",
       {{"f", 10}, {"./f", block + 30}, {"a/../f", 20}, {"a\\g", 1}, {"a/g", 2}},
       {4 * block, 3}},
      {"ends at a refused entry", {{"a", 1}, {"d/b", 2, true}, {"c", 4}}, {block, 1}},
      {"ends at a file named after the folder itself", {{"a", 1}, {".", 2}, {"c", 4}}, {block, 1}},
      {"ends at a file with an empty name", {{"a", 1}, {"", 2}, {"c", 4}}, {block, 1}},
      {"./ names the folder itself and goes on", {{"./", 0}, {"a", 3}}, {block, 1}},
      {"a sum past 64 bits does not wrap around", {{"a", half}, {"b", half}, {"c", 5}}, {most, 3}},
      {"the largest size alone", {{"a", most}}, {most, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ExtractionFootprint got = extraction_footprint(c.records, block);
    EXPECT_EQ(got.bytes, c.want.bytes);
    EXPECT_EQ(got.inodes, c.want.inodes);
  }
}

}  // namespace
}  // namespace orbelune
