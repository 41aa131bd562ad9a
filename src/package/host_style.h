#pragma once
// The one-time edit of a tour page that hides the tour's own full-screen control inside the window.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace orbelune {

// A page that holds this comment anywhere counts as already patched.
inline constexpr std::string_view kHostStyleMarker = "/* orbelune-shell-hides */";

// The style block, 101 bytes, with no line feed after it.
inline constexpr std::string_view kHostStyleBlock =
    "<style>/* orbelune-shell-hides */\n"
    "  [data-action=\"fullscreen\"] { display: none !important; }\n"
    "</style>";

// Rewrites the page once, whole or not at all: the block goes before its first lower-case
// "</head>", else ahead of it all. A page that holds the marker is not written; a page that is not
// UTF-8, or one that cannot be replaced (a full disk, for instance), is left untouched and
// reported as an error. The page is read a buffer at a time, twice, so memory stays the same
// whatever its size.
std::expected<void, std::string> inject_host_style(const std::filesystem::path& page);

// The same with a buffer of `buffer_size` bytes (at least one): small ones split what the scan
// looks for across reads.
std::expected<void, std::string> inject_host_style(const std::filesystem::path& page, std::size_t buffer_size);

}  // namespace orbelune
