#pragma once
// The file-system module "fs": reading and creating files and folders inside its path scope.
#include <memory>

#include "webhost/module.h"

namespace orbelune::webhost {

// With its default settings. Every path outside the module's scope is refused with
// "forbidden path: <path>".
std::unique_ptr<Module> init_file_system_module();

}  // namespace orbelune::webhost
