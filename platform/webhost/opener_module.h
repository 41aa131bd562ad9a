#pragma once
// The link-opener module "opener": external URLs to the desktop's handler, files shown in the
// file manager.
#include <memory>
#include <string_view>
#include <vector>

#include "webhost/model/path_pattern.h"
#include "webhost/model/permission_catalogue.h"
#include "webhost/module.h"

namespace orbelune::webhost {

// The URLs the module may open: the `url` patterns of its global scope, allowed minus denied.
class UrlScope {
 public:
  // Errors: an entry without a `url` string, or a pattern that does not compile.
  static std::expected<UrlScope, std::string> from_entries(const std::vector<ScopeEntry>& allowed,
                                                           const std::vector<ScopeEntry>& denied);
  bool allows(std::string_view url) const;

 private:
  std::vector<PathPattern> m_allowed;
  std::vector<PathPattern> m_denied;
};

// With its default settings.
std::unique_ptr<Module> init_opener_module();

}  // namespace orbelune::webhost
