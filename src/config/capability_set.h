#pragma once
// The application's resolved access rules: which host commands pages of its own origin in the
// window `main` may call, with the modules' global scopes.
#include <expected>
#include <string>

#include "webhost/model/capability_set.h"

namespace orbelune::config {

// Builds the built-in set: 107 keys with 110 grants, each for the window "main" from the local
// origin, and the global scopes of `fs` (empty) and `opener` (four URL patterns). Gives the
// error of compile_path_pattern if a window pattern does not compile.
std::expected<webhost::CapabilitySet, std::string> build_capability_set();

}  // namespace orbelune::config
