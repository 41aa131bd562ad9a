// The built-in settings: identity, the window `main`, security and bundle settings.
#include "config/app_settings.h"

namespace orbelune::config {

using webhost::AppSettings;
using webhost::BundleSettings;
using webhost::SecuritySettings;
using webhost::WindowSettings;

namespace {

WindowSettings main_window() {
  WindowSettings window;  // every key not set here keeps the host's default
  window.label = "main";
  window.url = "index.html";
  window.title = "Orbelune Viewer";
  window.width = 1100;
  window.height = 720;
  window.minWidth = 900;
  window.minHeight = 600;
  window.center = true;
  return window;
}

SecuritySettings security_settings() {
  SecuritySettings security;
  // The local-file scheme stays off; its scope is kept as written and grants nothing.
  security.local_file_scope.allowed_paths = {"**/*"};
  return security;
}

BundleSettings bundle_settings() {
  BundleSettings bundle;
  bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  return bundle;
}

}  // namespace

AppSettings make_app_settings() {
  AppSettings settings;
  settings.product_name = "Orbelune Viewer";
  settings.version_text = "1.1.0";
  settings.app_identifier = "app.orbelune.viewer";
  settings.windows = {main_window()};
  settings.security = security_settings();
  settings.global_script_interface = true;
  settings.front_end_folder = "../src";
  settings.bundle = bundle_settings();
  return settings;
}

}  // namespace orbelune::config
