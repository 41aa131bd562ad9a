/*
 * Serves the embedded files under the application's scheme. register_app_scheme installs serve as
 * the handler and passes the AppContext as its data. For each request, serve checks the host and
 * answers from the file table, or it finishes the request with a not-found error.
 */
#include "gtk/app_scheme.h"

#include <string>
#include <vector>

#include "gtk/content_type.h"
#include "gtk/glib_ptr.h"

namespace orbelune::gtk {
namespace {

// Each refusal looks the same to the page, whether the host was wrong, there was no path or the
// file was missing: a G_IO_ERROR_NOT_FOUND naming the URI.
void finish_not_found(WebKitURISchemeRequest* request, const char* uri) {
  GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s", uri));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Runs on the main thread for each request of the scheme.
void serve(WebKitURISchemeRequest* request, gpointer data) noexcept {
  // The AppContext that register_app_scheme passed as user data.
  const auto& app = *static_cast<const webhost::AppContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the application's host is its origin; another host under the scheme has no files.
  if (auto* parsed = webkit_security_origin_new_for_uri(uri)) {
    const char* host = webkit_security_origin_get_host(parsed);
    const bool ours = host && app.app_origin.host == host;
    webkit_security_origin_unref(parsed);
    if (!ours) return finish_not_found(request, uri);
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path is answered as not found, just as a path missing from the table is.
  std::optional<std::vector<std::uint8_t>> body = path ? app.file_table.get_file(path) : std::nullopt;
  if (!body) return finish_not_found(request, uri);

  // Read before the move below takes the bytes out of `body`.
  const auto size = static_cast<gint64>(body->size());
  // The stream keeps the bytes, which keep the buffer, until WebKit has read it.
  auto* buffer = new std::vector<std::uint8_t>(std::move(*body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      buffer->data(), buffer->size(),
      [](gpointer held) noexcept { delete static_cast<std::vector<std::uint8_t>*>(held); }, buffer));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  // Chosen from the request path's extension; "/app.css" gets "text/css; charset=utf-8".
  webkit_uri_scheme_response_set_content_type(response.get(), content_type_for(path).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const webhost::AppContext& app) {
  const std::string& scheme = app.app_origin.scheme;
  // No destroy notify is given, so the context never frees or copies the AppContext; it keeps
  // using the pointer.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<webhost::AppContext*>(&app),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure makes the scheme's pages secure contexts, and CORS-enabled lets them fetch their own
  // files.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orbelune::gtk
