#pragma once
// The application's own origin: the custom scheme under which the host serves the embedded start page.
#include <string_view>

namespace orbelune::config {

// The scheme the host registers for its embedded pages; the only registered scheme.
inline constexpr std::string_view kAppScheme = "orbelune";

// The host name of the embedded pages under that scheme.
inline constexpr std::string_view kAppHost = "localhost";

// The application's base address; every page of the embedded file table lives below it.
inline constexpr std::string_view kAppOrigin = "orbelune://localhost";

// The page the window `main` shows first, served from the file table under "/index.html".
inline constexpr std::string_view kStartPageUrl = "orbelune://localhost/index.html";

}  // namespace orbelune::config
