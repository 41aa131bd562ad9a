#pragma once
// The content type the web view is told for an embedded file, chosen by its extension.
#include <string>
#include <string_view>

namespace orbelune::gtk {

// "text/html; charset=utf-8" for "/index.html"; "application/octet-stream" when unknown.
std::string content_type_for(std::string_view path);

}  // namespace orbelune::gtk
