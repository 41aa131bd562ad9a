// extract PACKAGE FOLDER: runs the package extraction into an existing folder.
#include <cstdio>
#include <string>

#include "commands.h"
#include "package/extract_package.h"

namespace orbelune::testtool {

int cmd_extract(Args args) {
  if (args.size() != 2) return usage_error("extract PACKAGE FOLDER");
  const auto extracted = extract_package(std::string(args[0]), std::string(args[1]));
  if (extracted) return 0;
  std::printf("%s\n", extracted.error().c_str());
  return 1;
}

}  // namespace orbelune::testtool
