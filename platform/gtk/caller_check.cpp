#include "gtk/caller_check.h"

#include <optional>

#include <webkit2/webkit2.h>

#include "gtk/glib_ptr.h"

namespace orbelune::gtk {
namespace {

constexpr std::string_view kRefused = "Call refused: the calling page is no longer the window's page";

// The serialised origin ("orbelune://localhost", "http://127.0.0.1:8080"); nothing for an
// address without a host (about:, data:, file:, unparsable), whose documents share no origin
// that two addresses could be compared by.
std::optional<std::string> origin_of(const char* uri) {
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  if (!origin) return std::nullopt;
  const char* host = webkit_security_origin_get_host(origin);
  GCharPtr text(host && host[0] != '\0' ? webkit_security_origin_to_string(origin) : nullptr);
  webkit_security_origin_unref(origin);
  if (!text || text.get()[0] == '\0') return std::nullopt;
  return std::string(text.get());
}

}  // namespace

std::expected<std::string, std::string> caller_address(const char* view_uri, std::string_view stamped_href) {
  if (!view_uri) return std::unexpected(std::string(kRefused));
  const std::string href(stamped_href);
  const auto current = origin_of(view_uri);
  const auto caller = origin_of(href.c_str());
  if (!current || !caller || *current != *caller) return std::unexpected(std::string(kRefused));
  return std::string(view_uri);
}

}  // namespace orbelune::gtk
