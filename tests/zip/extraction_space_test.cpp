// The bound on what an extraction writes: which entries count, and how much.
#include "package/extraction_space.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orbelune {
namespace {

using zip::EntryRecord;

TEST(ExtractionSizeBound, CountsWhatBecomesFilesUntilTheExtractionWouldEnd) {
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* label;
    std::vector<EntryRecord> records;
    std::uint64_t want;
  } cases[] = {
      {"files add up", {{"a.txt", 10}, {"web/b.txt", 20}}, 30},
      {"unsafe names write nothing",
       {{"../x", 100}, {"/x", 100}, {"\\x", 100}, {"C:x", 100}, {"a/../../x", 100}, {"ok", 1}},
       1},
      {"folder entries write nothing, whatever size they record", {{"dir/", 100}, {"dir\\", 100}, {"dir/f", 5}}, 5},
      {"a path is counted once, at its largest", {{"f", 10}, {"./f", 30}, {"a/../f", 20}, {"a\\g", 1}, {"a/g", 2}},
       32},
      {"ends at a refused entry", {{"a", 1}, {"b", 2, true}, {"c", 4}}, 1},
      {"ends at a file named after the folder itself", {{"a", 1}, {".", 2}, {"c", 4}}, 1},
      {"ends at a file with an empty name", {{"a", 1}, {"", 2}, {"c", 4}}, 1},
      {"./ is a folder entry and goes on", {{"./", 0}, {"a", 3}}, 3},
      {"a sum past 64 bits does not wrap around", {{"a", half}, {"b", half}, {"c", 5}}, most},
      {"the largest size alone", {{"a", most}}, most},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extraction_size_bound(c.records), c.want) << c.label;
  }
}

}  // namespace
}  // namespace orbelune
