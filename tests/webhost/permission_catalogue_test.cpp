// The catalogue's maps: the order in which their keys are walked.
#include "webhost/model/permission_catalogue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orbelune::webhost {
namespace {

using Names = std::vector<std::string>;

template <typename Map>
Names keys_of(const Map& map) {
  Names keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

// Keys compare as unsigned bytes, and a key that begins a longer one sorts first.
TEST(Catalogue, MapOrderIsByteOrder) {
  ByteOrderedMap<int> map = {{"core:app", 0}, {"z", 0}, {"\xC3\xA9", 0}, {"core", 0}, {"allow-appcache-meta", 0},
                             {"allow-app-write-recursive", 0}};
  EXPECT_EQ(keys_of(map), (Names{"allow-app-write-recursive", "allow-appcache-meta", "core", "core:app", "z", "\xC3\xA9"}));
}

}  // namespace
}  // namespace orbelune::webhost
