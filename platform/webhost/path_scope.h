#pragma once
// The paths the file-system module may touch: the `path` patterns of its scope, allowed minus
// denied, matched against absolute, lexically normal paths.
//
// Patterns: `*` matches a run of bytes within one path component, `**` any run across
// components, `?` one byte other than "/". A pattern that begins with a "$" variable names a
// base directory the host does not resolve, so it stands for no folder.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "webhost/model/permission_catalogue.h"

namespace orbelune::webhost {

bool path_glob_matches(std::string_view pattern, std::string_view path);

class PathScope {
 public:
  // Errors: an entry without a `path` text.
  static std::expected<PathScope, std::string> from_entries(const std::vector<ScopeEntry>& allowed,
                                                            const std::vector<ScopeEntry>& denied);

  // The normal form of `path` when the scope allows it; nothing for a relative path, for one
  // the scope does not hold, and for one it denies.
  std::optional<std::string> allowed_form(std::string_view path) const;

 private:
  std::vector<std::string> m_allowed;
  std::vector<std::string> m_denied;
};

}  // namespace orbelune::webhost
