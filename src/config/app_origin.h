#pragma once
// The application's own origin: the custom scheme under which the host serves the embedded start page.
#include <string_view>

namespace orbelune::config {

// The scheme the host registers for the embedded pages, handed to it in the context.
inline constexpr std::string_view kAppScheme = "orbelune";

// The host name of the embedded pages under that scheme.
inline constexpr std::string_view kAppHost = "localhost";

// The page the window `main` shows first, served from the file table under "/index.html".
inline constexpr std::string_view kStartPageUrl = "orbelune://localhost/index.html";

}  // namespace orbelune::config
