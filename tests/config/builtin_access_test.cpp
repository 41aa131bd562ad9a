// The built-in access decisions: command calls from the start page and the tour page, checked
// against the access table and origin of the context the application builds.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "built_context.h"
#include "config/app_origin.h"
#include "webhost/model/access_check.h"

namespace orbelune::config {
namespace {

using namespace webhost;

constexpr std::string_view tour_page = "http://127.0.0.1:43210/orbelune-18c2f/web/visite/index.html";

struct CallCase {
  std::string_view name, key, origin, window;
  bool allowed;
};
constexpr CallCase call_cases[] = {
    // From the start page, in the window `main`.
    {"dialog_open", "plugin:dialog|open", kStartPageUrl, "main", true},
    {"event_listen", "plugin:event|listen", kStartPageUrl, "main", true},
    {"window_set_title", "plugin:window|set_title", kStartPageUrl, "main", true},
    {"opener_open_url", "plugin:opener|open_url", kStartPageUrl, "main", true},
    {"open_orbelune", "open_orbelune", kStartPageUrl, "main", true},
    {"channel_fetch", kChannelFetchCommand, kStartPageUrl, "main", true},
    {"dialog_confirm", "plugin:dialog|confirm", kStartPageUrl, "main", false},
    {"fs_write_file", "plugin:fs|write_file", kStartPageUrl, "main", false},
    {"opener_open_path", "plugin:opener|open_path", kStartPageUrl, "main", false},
    {"key_case", "plugin:dialog|Open", kStartPageUrl, "main", false},
    {"module_case", "plugin:Dialog|open", kStartPageUrl, "main", false},
    {"unknown_module", "plugin:shell|execute", kStartPageUrl, "main", false},
    {"http_form_dialog_open", "plugin:dialog|open", "http://orbelune.localhost:8080/index.html", "main", false},
    {"http_form_open_orbelune", "open_orbelune", "http://orbelune.localhost:8080/index.html", "main", false},
    // The application's own command needs no grant, so no window pattern applies to it.
    {"other_window_dialog_open", "plugin:dialog|open", kStartPageUrl, "settings", false},
    {"other_window_open_orbelune", "open_orbelune", kStartPageUrl, "settings", true},
    {"window_label_case", "plugin:dialog|open", kStartPageUrl, "Main", false},
    // From the tour page on the local server, in the window `main`.
    {"tour_open_orbelune", "open_orbelune", tour_page, "main", false},
    {"tour_event_listen", "plugin:event|listen", tour_page, "main", false},
    {"tour_opener_open_url", "plugin:opener|open_url", tour_page, "main", false},
    {"tour_dialog_open", "plugin:dialog|open", tour_page, "main", false},
    {"tour_channel_fetch", kChannelFetchCommand, tour_page, "main", true},
    {"localhost_port_dialog_open", "plugin:dialog|open", "http://localhost:1420/", "main", false},
};

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class BuiltInAccess : public ::testing::TestWithParam<CallCase> {};

TEST_P(BuiltInAccess, Call) {
  const CallCase& c = GetParam();
  const auto result = check_access(built_context().access_table, built_context().app_origin, c.key,
                                   {.origin = c.origin, .window_label = c.window, .webview_label = c.window});
  ASSERT_EQ(result.has_value(), c.allowed);
  if (!c.allowed) {
    EXPECT_EQ(result.error(), "Command " + std::string(c.key) + " not allowed by ACL");
    return;
  }
  // Module commands carry their grants; the channel fetch and application commands none.
  const bool needs_grant = c.key.starts_with("plugin:") && c.key != kChannelFetchCommand;
  EXPECT_EQ(result->empty(), !needs_grant);
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltInAccess, ::testing::ValuesIn(call_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInAccess, DoubleGrantResolvesBoth) {
  const auto result = check_access(built_context().access_table, built_context().app_origin, "plugin:dialog|open",
                                   {kStartPageUrl, "main", "main"});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->size(), 2u);
}

}  // namespace
}  // namespace orbelune::config
