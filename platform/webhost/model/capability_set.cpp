// The key under which the access table files a module's command.
#include "webhost/model/capability_set.h"

namespace orbelune::webhost {

std::string command_key(std::string_view module, std::string_view command) {
  std::string key = "plugin:";
  key.append(module).append("|").append(command);
  return key;
}

}  // namespace orbelune::webhost
