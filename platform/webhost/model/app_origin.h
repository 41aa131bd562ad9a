#pragma once
// The application's own origin: the custom scheme and host under which the host serves the
// embedded pages, and the rule that tells a page of that origin from any other.
#include <string>
#include <string_view>

namespace orbelune::webhost {

// Given by the application, in lower case. The scheme is the only one the host registers.
struct AppOrigin {
  std::string scheme;
  std::string host;

  // "scheme://host": every page of the embedded file table lives below it.
  std::string base() const { return scheme + "://" + host; }
};

enum class OriginClass { Local, Remote };

// Local: the application's scheme with its host (any port), or the application's scheme with
// host "<registered scheme>.localhost". Anything else is remote: "http://127.0.0.1:<port>",
// "http://localhost:<port>" and "http(s)://<scheme>.localhost" included, since a page under such
// an address comes from whatever listens on the loopback, not from the host.
// Takes a full URL or an origin; scheme and host compare without regard to case.
OriginClass classify_origin(const AppOrigin& app, std::string_view origin);

}  // namespace orbelune::webhost
