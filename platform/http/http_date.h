#pragma once
// The current time in the HTTP date format ("Sun, 06 Nov 1994 08:49:37 GMT").
#include <string_view>

namespace http::detail {

// Valid on the calling thread until its next call; formatted at most once a second per thread.
std::string_view current_http_date();

}  // namespace http::detail
