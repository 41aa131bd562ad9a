#pragma once
// The shape of the application's settings: identity, windows, security, bundle and module settings.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbelune::webhost {

enum class Theme { Light, Dark };

// The settings of one window. Field names are the host's configuration keys; each field not
// set by the application holds the host's default.
struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "Orbelune Viewer";
  double width = 800;
  double height = 600;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool dragDropEnabled = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  bool shadow = true;
  bool zoomHotkeysEnabled = false;
  bool incognito = false;
  bool useHttpsScheme = false;
  std::optional<Theme> theme;           // absent: follow the system
  std::optional<bool> devtools;         // absent: the host's default
  std::optional<std::string> userAgent;
  std::optional<std::string> backgroundColor;
  std::optional<std::string> dataDirectory;
};

// The scope a local-file scheme would have; it grants nothing while the scheme is off.
struct LocalFileScope {
  std::vector<std::string> allowed_paths;
  std::vector<std::string> denied_paths;
  std::optional<bool> require_literal_leading_dot;   // absent: no rule on leading dots
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;
  std::optional<std::string> development_content_security_policy;
  bool freeze_prototype = false;
  bool keep_content_security_policy = false;   // stops the host from adjusting a page's policy
  bool local_file_scheme = false;
  LocalFileScope local_file_scope;
  std::optional<std::string> isolation;        // absent: pages call the host directly
  std::optional<std::map<std::string, std::string>> response_headers;
  std::vector<nlohmann::json> inline_capabilities;
};

enum class WebviewInstallMode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };

struct BundleSettings {
  std::vector<std::string> icon;   // icon files, in this order
  WebviewInstallMode webview_install_mode = WebviewInstallMode::DownloadBootstrapper;
  bool webview_install_silent = true;
  std::vector<std::string> file_associations;
  std::optional<std::string> publisher;
};

struct AppSettings {
  std::string product_name;
  std::string version_text;
  std::string app_identifier;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  bool global_script_interface = false;
  std::string front_end_folder;   // a folder, not an address: pages come from the file table
  BundleSettings bundle;
  std::unordered_map<std::string, nlohmann::json> module_settings;
};

}  // namespace orbelune::webhost
