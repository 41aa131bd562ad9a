#pragma once
// Which address a page call is checked against: the web view's current top document, provided
// the call came from a document of that same origin. A call posted just before a navigation
// arrives when the view already shows the new address; it is refused, not credited to the new page.
#include <expected>
#include <string>
#include <string_view>

namespace orbelune::gtk {

// `view_uri`: what the web view reports now (may be null); `stamped_href`: the address the
// calling document had when it posted. Gives the view's URI, or the refusal text.
std::expected<std::string, std::string> caller_address(const char* view_uri, std::string_view stamped_href);

}  // namespace orbelune::gtk
