#pragma once
// The desktop's handlers: a URL's default application, the file manager on a path's folder.
#include <expected>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

namespace orbelune::gtk {

std::expected<void, std::string> open_with_default_handler(GtkWindow* parent, std::string_view url);
std::expected<void, std::string> show_in_file_manager(GtkWindow* parent, std::string_view path);

}  // namespace orbelune::gtk
