#pragma once
// The dialog module "dialog": native open, save and message dialogs for pages.
#include <memory>

#include "webhost/module.h"

namespace orbelune::webhost {

// With its default settings.
std::unique_ptr<Module> init_dialog_module();

}  // namespace orbelune::webhost
