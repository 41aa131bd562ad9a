#pragma once
// The application context: everything the application hands the web-view host, built once at
// start-up. The host reads it; the application decides what it holds.
#include "webhost/model/access_table.h"
#include "webhost/model/app_origin.h"
#include "webhost/model/app_settings.h"
#include "webhost/model/bridge_scripts.h"
#include "webhost/model/embedded_file_table.h"
#include "webhost/model/product_info.h"
#include "webhost/model/window_icon.h"

namespace orbelune::webhost {

struct AppContext {
  AppSettings settings;
  ProductInfo product_info;
  EmbeddedFileTable file_table;
  AppOrigin app_origin;   // where the host serves the file table
  WindowIcon window_icon;
  AccessTable access_table;
  BridgeScripts bridge_scripts;
};

}  // namespace orbelune::webhost
