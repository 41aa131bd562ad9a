#pragma once
// Points TMPDIR at a folder while it lives, and puts back what was there before, so a test can
// give each open a temporary directory of its own.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orbelune::testing {

class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) m_saved = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;
  ~ScopedTmpdir() {
    if (m_saved) {
      ::setenv("TMPDIR", m_saved->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> m_saved;
};

}  // namespace orbelune::testing
