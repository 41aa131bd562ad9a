#pragma once
// The application's own origin: serves the embedded pages under the application's scheme and host.
#include <webkit2/webkit2.h>

#include "webhost/model/app_context.h"

namespace orbelune::gtk {

// Registers the scheme of `app.app_origin` on the context, as a secure and CORS-enabled one, so
// that the start page is a secure context and may fetch its own files of `app.file_table`.
// `app` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const webhost::AppContext& app);

}  // namespace orbelune::gtk
