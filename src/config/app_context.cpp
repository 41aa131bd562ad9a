// Builds the application context once, at start-up, from the data compiled into the application.
#include "config/app_context.h"

#include <cstdio>
#include <utility>

#include "config/app_origin.h"
#include "config/app_settings.h"
#include "config/bridge_scripts.h"
#include "config/capability_set.h"
#include "config/permission_catalogue.h"
#include "config/window_icon.h"

namespace orbelune::config {

using webhost::AppContext;
using webhost::AppSettings;
using webhost::EmbeddedFileTable;
using webhost::ProductInfo;
using webhost::SemanticVersion;

namespace {

// Only the product name and the version come from the caller; the authors, description and package
// name are fixed texts.
ProductInfo make_product_info(const AppSettings& settings, SemanticVersion version) {
  return ProductInfo{
      .product_name = settings.product_name,
      .product_version = std::move(version),
      .authors = "Orbelune",
      .description = "Orbelune Viewer \u2014 ouvrez vos visites virtuelles .orbelune",
      .package_name = "orbelune-viewer",
  };
}

}  // namespace

// Builds the parts in a fixed order: settings, file table set-up, version, catalogue, capability
// set, access table. The version is parsed before the catalogue and capabilities are built, so a
// bad version text fails without building them. Only the version parse and the capability set can
// fail, and each returns its fixed message with the underlying error text.
std::expected<AppContext, ContextError> try_build_app_context(EmbeddedFileTable table) {
  AppSettings settings = make_app_settings();
  EmbeddedFileTable file_table = std::move(table);
  file_table.set_up();
  auto version = webhost::parse_version(settings.version_text);
  if (!version) return std::unexpected(ContextError{"invalid built-in version", version.error()});
  ProductInfo product_info = make_product_info(settings, std::move(*version));
  webhost::PermissionCatalogue catalogue = build_permission_catalogue();
  auto capabilities = build_capability_set();
  if (!capabilities) return std::unexpected(ContextError{"invalid window pattern", capabilities.error()});
  // The catalogue and the capability set are moved into the access table, so only the combined
  // table reaches the context.
  webhost::AccessTable access_table = webhost::build_access_table(std::move(catalogue), std::move(*capabilities));
  return AppContext{
      .settings = std::move(settings),
      .product_info = std::move(product_info),
      .file_table = std::move(file_table),
      .app_origin = {.scheme = std::string(kAppScheme), .host = std::string(kAppHost)},
      .window_icon = window_icon(),
      .access_table = std::move(access_table),
      .bridge_scripts = embedded_bridge_scripts(),
  };
}

AppContext build_app_context(EmbeddedFileTable table) {
  auto context = try_build_app_context(std::move(table));
  if (!context) {
    // The built-in data is broken: report it and end the context thread, which start-up turns
    // into exit code 101.
    const std::string report = context.error().message + ": " + context.error().error;
    // The report is written before the throw, so it reaches standard error whatever the catcher
    // does with the exception.
    std::fprintf(stderr, "%s\n", report.c_str());
    throw ContextBuildFailure(report);
  }
  // Moves the context out of the expected so its parts are not copied.
  return std::move(*context);
}

}  // namespace orbelune::config
