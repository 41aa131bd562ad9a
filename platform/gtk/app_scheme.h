#pragma once
// The application's own origin: serves the embedded start page under orbelune://localhost/.
#include <webkit2/webkit2.h>

#include "config/embedded_file_table.h"

namespace orbelune::gtk {

// Registers the scheme on the context, as a secure and CORS-enabled one, so that the start page
// is a secure context and may fetch its own files. `files` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const config::EmbeddedFileTable& files);

}  // namespace orbelune::gtk
