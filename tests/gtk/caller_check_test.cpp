// Which calls the window credits to the page it shows: only those of a document of the view's
// current origin.
#include <gtest/gtest.h>

#include "gtk/caller_check.h"

namespace orbelune::gtk {
namespace {

TEST(CallerAddress, TakesTheViewsAddressOnlyWhenTheCallerHasItsOrigin) {
  struct Case {
    const char* view;
    const char* stamped;
    bool accepted;
  } cases[] = {
      {"orbelune://localhost/index.html", "orbelune://localhost/index.html", true},
      {"orbelune://localhost/index.html#x", "orbelune://localhost/other.html", true},
      {"http://127.0.0.1:4000/t/index.html", "http://127.0.0.1:4000/t/page.html", true},
      // A call posted before a navigation, arriving after the view has switched.
      {"http://127.0.0.1:4000/t/index.html", "orbelune://localhost/index.html", false},
      {"orbelune://localhost/index.html", "http://127.0.0.1:4000/t/index.html", false},
      {"http://127.0.0.1:4000/t/index.html", "http://127.0.0.1:4001/t/index.html", false},
      {"http://127.0.0.1:4000/", "https://127.0.0.1:4000/", false},
      {"orbelune://localhost/index.html", "orbelune://other/index.html", false},
      {nullptr, "orbelune://localhost/index.html", false},
      {"orbelune://localhost/index.html", "", false},
      {"orbelune://localhost/index.html", "not a url", false},
      {"about:blank", "about:blank", false},
  };
  for (const auto& c : cases) {
    const auto address = caller_address(c.view, c.stamped);
    EXPECT_EQ(address.has_value(), c.accepted) << (c.view ? c.view : "(none)") << " <- " << c.stamped;
    if (address) {
      EXPECT_EQ(*address, c.view);
    }
  }
}

}  // namespace
}  // namespace orbelune::gtk
