#include "base/system_temp_dir.h"

#include <cstdlib>
#include <system_error>

namespace orbelune::base {

std::filesystem::path system_temp_dir() {
  std::filesystem::path dir = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      dir = value;
      break;
    }
  }
  // Paths made from it are shown as absolute; if even the working directory is gone, it stays as set.
  std::error_code error;
  auto absolute = std::filesystem::absolute(dir, error);
  return error ? dir : absolute;
}

}  // namespace orbelune::base
