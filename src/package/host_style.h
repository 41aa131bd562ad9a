#pragma once
// The one-time edit of a tour page that hides the tour's own full-screen control inside the window.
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

// The page text with the block inserted: before the first lower-case "</head>", else ahead of it all.
// A text that already holds the marker comes back unchanged.
std::string with_host_style(std::string_view page);

// Rewrites the page once, whole or not at all; a page that is not UTF-8, or one that cannot be
// replaced (a full disk, for instance), is left untouched and reported as an error.
std::expected<void, std::string> inject_host_style(const std::filesystem::path& page);

}  // namespace orbelune
