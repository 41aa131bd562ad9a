// The bound on what an extraction takes on disk: which entries count, in blocks and in inodes.
#include "package/extraction_space.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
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
      {"one name in different folders names different folders",
       {{"a/a/a/f", 1}, {"a/a/g", 1}, {"b/a/h", 1}}, {8 * block, 8}},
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

// Each name takes 8 bytes and itself in 4-byte steps in its folder's listing, which holds "." and
// ".." (24 bytes) too. A listing past one block is counted as leaves half full, a root block and
// the leaves' index.
TEST(ExtractionFootprint, CountsEachFolderListingInBlocks) {
  constexpr std::uint64_t block = 4096;
  const struct {
    const char* label;
    std::string folder;  // where the files go
    std::size_t files;
    std::size_t name_size;
    ExtractionFootprint want;
  } cases[] = {
      // 24 + 100 * (8 + 248) bytes: 13 half-full leaves, the root and one block of index.
      {"a folder of long names takes the blocks of its listing", "d/", 100, 246, {15 * block, 101}},
      {"the extraction folder counts its listing past the block it has", "", 100, 246, {14 * block, 100}},
      {"a listing that fits one block takes one", "d/", 15, 246, {block, 16}},
      // 24 + 15 * (8 + 256) bytes fit one block: no file system takes a longer name.
      {"a name past 255 bytes counts as 255", "d/", 15, 1000, {block, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.files; ++i) {
      std::string name = std::to_string(i);
      name.resize(c.name_size, 'x');
      names.push_back(c.folder + name);
    }
    std::vector<EntryRecord> records;
    for (const auto& name : names) records.push_back({name, 0});
    const ExtractionFootprint got = extraction_footprint(records, block);
    EXPECT_EQ(got.bytes, c.want.bytes);
    EXPECT_EQ(got.inodes, c.want.inodes);
  }
}

}  // namespace
}  // namespace orbelune
