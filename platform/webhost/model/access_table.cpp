// Puts the catalogue and the resolved grants together into the host's access table.
#include "webhost/model/access_table.h"

#include <utility>

namespace orbelune::webhost {

AccessTable build_access_table(PermissionCatalogue catalogue, CapabilitySet capabilities) {
  AccessTable table;
  table.catalogue = std::move(catalogue);
  table.allowed = std::move(capabilities.allowed);
  table.denied = std::move(capabilities.denied);
  // std::map keeps the scopes sorted by key already, which is the lookup form the host uses.
  table.command_scopes = std::move(capabilities.command_scopes);
  table.global_scopes = std::move(capabilities.global_scopes);
  table.app_has_manifest = capabilities.app_has_manifest;
  return table;
}

}  // namespace orbelune::webhost
