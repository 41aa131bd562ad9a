#pragma once
// Helpers of the ZIP tests: fixture paths, a temporary folder, and a folder tree as text.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zip/crc32.h"

namespace orbelune::zip::testing {

namespace fs = std::filesystem;

// Archives built by make_fixtures.py before the tests run, and the public corpus kept in the tree.
inline fs::path fixture(const std::string& name) { return fs::path(ORBELUNE_ZIP_FIXTURES_DIR) / name; }
inline fs::path corpus(const std::string& name) { return fs::path(ORBELUNE_ZIP_CORPUS_DIR) / name; }

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orbelune-zip-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// One line per item, sorted: "dir/" for a folder, "name: text" for a short text file,
// "name: N bytes, crc XXXXXXXX" for any other file.
inline std::vector<std::string> describe_tree(const fs::path& root) {
  std::vector<std::string> lines;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(item.path(), root).generic_string();
    if (item.is_directory()) {
      lines.push_back(relative + "/");
      continue;
    }
    const std::string content = read_file(item.path());
    const bool short_text = content.size() <= 40 && std::all_of(content.begin(), content.end(), [](char c) {
                              return c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x20;
                            });
    if (short_text) {
      lines.push_back(relative + ": " + content);
    } else {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", update_crc32(0, {bytes, content.size()}));
      lines.push_back(relative + ": " + std::to_string(content.size()) + " bytes, crc " + crc);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace orbelune::zip::testing
