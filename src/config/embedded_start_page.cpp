// The compiled-in start page: frontend/index.html and frontend/main.js, compressed at build time.
#include <cstddef>
#include <cstdint>

#include "config/embedded_file_table.h"

namespace orbelune::config {
namespace {

#include "config/start_page.inc"

constexpr EmbeddedFile start_page_files[] = {
    {"/index.html", {index_html_br, index_html_br_size}, index_html_decompressed_size},
    {"/main.js", {main_js_br, main_js_br_size}, main_js_decompressed_size},
};

}  // namespace

EmbeddedFileTable embedded_start_page() { return EmbeddedFileTable(start_page_files); }

}  // namespace orbelune::config
