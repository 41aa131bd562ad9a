#pragma once
// The host's run-time access-control table, consulted on every command call.
#include <cstdint>
#include <map>

#include "webhost/model/capability_set.h"
#include "webhost/model/permission_catalogue.h"

namespace orbelune::webhost {

struct AccessTable {
  PermissionCatalogue catalogue;   // kept whole for the host; no access decision reads it
  ByteOrderedMap<std::vector<CommandGrant>> allowed;
  ByteOrderedMap<std::vector<CommandGrant>> denied;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  ByteOrderedMap<ScopeLists> global_scopes;
  bool app_has_manifest = false;
};

// Takes both in whole; does not fail.
AccessTable build_access_table(PermissionCatalogue catalogue, CapabilitySet capabilities);

}  // namespace orbelune::webhost
