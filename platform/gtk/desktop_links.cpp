/*
 * Opens URLs and folders through the desktop's default handlers. It checks up front for cases GTK
 * would not report, and it turns each failure into message text instead of a GError.
 */
#include "gtk/desktop_links.h"

#include "gtk/glib_ptr.h"

namespace orbelune::gtk {

std::expected<void, std::string> open_with_default_handler(GtkWindow* parent, std::string_view url) {
  const std::string text(url);
  GCharPtr scheme(g_uri_parse_scheme(text.c_str()));
  // Text with no scheme, such as "index.html", is refused before any handler lookup.
  if (!scheme) return std::unexpected("Not a URL: " + text);
  // GTK reports success even when nothing handles the scheme, so ask first.
  if (GObjectPtr<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.get())); !handler) {
    return std::unexpected("No application is registered for " + std::string(scheme.get()) + " URLs");
  }
  GError* raw_error = nullptr;
  if (!gtk_show_uri_on_window(parent, text.c_str(), GDK_CURRENT_TIME, &raw_error)) {
    GErrorPtr error(raw_error);
    return std::unexpected(std::string(error ? error->message : "the URL could not be opened"));
  }
  return {};
}

std::expected<void, std::string> show_in_file_manager(GtkWindow* parent, std::string_view path) {
  const std::string text(path);
  // The path must exist. What opens is the folder that contains it, so for a file, its parent
  // folder is shown.
  if (!g_file_test(text.c_str(), G_FILE_TEST_EXISTS)) return std::unexpected("Path not found: " + text);
  GCharPtr folder(g_path_get_dirname(text.c_str()));
  GCharPtr uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  // g_filename_to_uri accepts only absolute paths, so a relative one gives no URI and is refused
  // here.
  if (!uri) return std::unexpected("Not an absolute path: " + text);
  GError* raw_error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri.get(), GDK_CURRENT_TIME, &raw_error)) {
    GErrorPtr error(raw_error);
    return std::unexpected(std::string(error ? error->message : "the folder could not be shown"));
  }
  return {};
}

}  // namespace orbelune::gtk
