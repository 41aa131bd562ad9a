#pragma once
// The application's start page, compressed with Brotli at build time.
#include "webhost/model/embedded_file_table.h"

namespace orbelune::config {

// The compiled-in start page: "/index.html" and "/main.js".
webhost::EmbeddedFileTable embedded_start_page();

}  // namespace orbelune::config
