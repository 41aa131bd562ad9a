#pragma once
// The tour page's address on the local server.
#include <cstdint>
#include <string>
#include <string_view>

namespace orbelune {

// "http://127.0.0.1:" + port + "/" + the relative path, its "/"-separated components each
// percent-encoded as a URL path segment: every byte but the unreserved characters, the
// sub-delimiters, ":" and "@" becomes "%" and two upper-case hexadecimal digits. The local server
// decodes the escapes back into the exact names.
std::string format_viewer_url(std::uint16_t port, std::string_view relative_path);

}  // namespace orbelune
