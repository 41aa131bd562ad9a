// The compiled-in start page: frontend/index.html and frontend/main.js, compressed at build time.
#include "config/embedded_start_page.h"

#include <cstddef>
#include <cstdint>

namespace orbelune::config {
namespace {

#include "config/start_page.inc"

constexpr webhost::EmbeddedFile start_page_files[] = {
    {"/index.html", {index_html_br, index_html_br_size}, index_html_decompressed_size},
    {"/main.js", {main_js_br, main_js_br_size}, main_js_decompressed_size},
};

}  // namespace

webhost::EmbeddedFileTable embedded_start_page() { return webhost::EmbeddedFileTable(start_page_files); }

}  // namespace orbelune::config
