// Which temporary directory the opener and the local server agree on, whatever the environment says.
#include "base/system_temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <string>

namespace orbelune::base {
namespace {

// TempCase::values is indexed in this same order, and the cases expect the first set, non-empty
// variable in it to win.
constexpr std::array<const char*, 4> kVariables = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};

// Restores the four variables however the test ends.
class SavedEnvironment {
 public:
  // Only variables that are set get recorded; an unset one stays nullopt, so the destructor unsets
  // it rather than leaving it set to an empty value.
  SavedEnvironment() {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (const char* value = std::getenv(kVariables[i])) m_saved[i] = value;
    }
  }
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (m_saved[i]) {
        ::setenv(kVariables[i], m_saved[i]->c_str(), 1);
      } else {
        ::unsetenv(kVariables[i]);
      }
    }
  }

 private:
  std::array<std::optional<std::string>, 4> m_saved;
};

struct TempCase {
  const char* label;
  std::array<const char*, 4> values;  // TMPDIR, TMP, TEMP, TEMPDIR; nullptr: unset
  std::filesystem::path want;
};

// All cases share the process environment. Each iteration sets or unsets all four variables so no
// case inherits another's values. "missing folder kept" shows the folder's existence is never
// checked. "relative made absolute" expects the path joined onto the working directory, captured
// once before the loop.
TEST(SystemTempDir, FirstSetVariableElseTmpWithoutLookingAtTheDisk) {
  const SavedEnvironment saved;
  const auto cwd = std::filesystem::current_path();
  const TempCase cases[] = {
      {"none set", {nullptr, nullptr, nullptr, nullptr}, "/tmp"},
      {"TMPDIR first", {"/a", "/b", "/c", "/d"}, "/a"},
      {"empty is skipped", {"", "/b", nullptr, nullptr}, "/b"},
      {"last one", {nullptr, nullptr, nullptr, "/d"}, "/d"},
      {"missing folder kept", {"/no/such/folder/here", nullptr, nullptr, nullptr}, "/no/such/folder/here"},
      {"relative made absolute", {"rel/tmp", nullptr, nullptr, nullptr}, cwd / "rel/tmp"},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (c.values[i]) {
        ::setenv(kVariables[i], c.values[i], 1);
      } else {
        ::unsetenv(kVariables[i]);
      }
    }
    EXPECT_EQ(system_temp_dir(), c.want) << c.label;
  }
}

}  // namespace
}  // namespace orbelune::base
