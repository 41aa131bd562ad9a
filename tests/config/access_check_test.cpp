// The access check: origin classes, and command calls from the start page and the tour page.
#include "config/access_check.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "config/app_origin.h"

namespace orbelune::config {
namespace {

// The orbelune scheme with host localhost or orbelune.localhost is Local, in any letter case and
// with or without a port. The same host over http or https is Remote. Other hosts, a localhost
// hidden in a query or user info, file and about URLs, "null" and the empty string are all Remote.
TEST(ClassifyOrigin, Table) {
  struct Case {
    std::string_view origin;
    OriginClass want;
  };
  constexpr Case cases[] = {
      {kAppOrigin, OriginClass::Local},
      {kStartPageUrl, OriginClass::Local},
      {"orbelune://localhost:1234/index.html", OriginClass::Local},
      {"ORBELUNE://LocalHost/index.html", OriginClass::Local},
      {"http://orbelune.localhost/index.html", OriginClass::Remote},  // served by the loopback, not the host
      {"https://orbelune.localhost", OriginClass::Remote},
      {"orbelune://orbelune.localhost/", OriginClass::Local},
      {"http://127.0.0.1:43210/orbelune-1a/web/tour/index.html", OriginClass::Remote},
      {"http://localhost:8080/", OriginClass::Remote},
      {"http://localhost/", OriginClass::Remote},
      {"https://example.com/", OriginClass::Remote},
      {"orbelune://example.com/", OriginClass::Remote},
      {"orbelune://other.localhost/", OriginClass::Remote},          // "other" is no registered scheme
      {"http://orbelune.localhost.example.com/", OriginClass::Remote},
      {"http://evil.com/?orbelune://localhost", OriginClass::Remote},
      {"http://orbelune.localhost@evil.com/", OriginClass::Remote},   // user info, not the host
      {"file:///home/user/index.html", OriginClass::Remote},
      {"about:blank", OriginClass::Remote},
      {"null", OriginClass::Remote},
      {"", OriginClass::Remote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(classify_origin(c.origin), c.want);
  }
}

// A page served by the loopback server; the cases below show such a page is refused everything
// except the channel fetch command.
constexpr std::string_view tour_page = "http://127.0.0.1:43210/orbelune-18c2f/web/visite/index.html";

// The window name in each case is also passed as the web-view label, so one field covers both
// patterns.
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

// Lets gtest show a failing parameter by its case name instead of its raw bytes.
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class BuiltInAccess : public ::testing::TestWithParam<CallCase> {
 protected:
  // Built once in a function-local static and shared by every parameterized case. The result of
  // build_capability_set is dereferenced, so these tests need it to succeed.
  static const AccessTable& table() {
    static const AccessTable built = build_access_table(build_permission_catalogue(), *build_capability_set());
    return built;
  }
};

TEST_P(BuiltInAccess, Call) {
  const CallCase& c = GetParam();
  const auto result = check_access(table(), c.key, {.origin = c.origin, .window_label = c.window, .webview_label = c.window});
  ASSERT_EQ(result.has_value(), c.allowed);
  if (!c.allowed) {
    // The refusal text is pinned exactly, with the requested key inserted, e.g. "Command
    // plugin:shell|execute not allowed by ACL".
    EXPECT_EQ(result.error(), "Command " + std::string(c.key) + " not allowed by ACL");
    return;
  }
  // Module commands carry their grants; the channel fetch and application commands none.
  const bool needs_grant = c.key.starts_with("plugin:") && c.key != kChannelFetchCommand;
  EXPECT_EQ(result->empty(), !needs_grant);
}

// The lambda turns each case name into the test name, so a failure reads as
// Table/BuiltInAccess.Call/dialog_open.
INSTANTIATE_TEST_SUITE_P(Table, BuiltInAccess, ::testing::ValuesIn(call_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Expects two grants for one call, so check_access returns every matching grant rather than
// stopping at the first.
TEST(BuiltInAccess, DoubleGrantResolvesBoth) {
  const AccessTable table = build_access_table(build_permission_catalogue(), *build_capability_set());
  const auto result = check_access(table, "plugin:dialog|open", {kStartPageUrl, "main", "main"});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->size(), 2u);
}

// Grant resolution on a hand-made table: origin kinds, web-view patterns and denied keys.
TEST(GrantResolution, HandMadeTable) {
  // The compile result is dereferenced, so every pattern text used here must compile.
  const auto pattern = [](std::string_view text) { return *compile_path_pattern(text); };
  const CommandGrant local_main{.scope_key = {}, .window_patterns = {pattern("main")}, .webview_patterns = {},
                                .origin_kind = LocalOrigin{}};
  const CommandGrant remote_any{.scope_key = 7, .window_patterns = {}, .webview_patterns = {pattern("tour-*")},
                                .origin_kind = RemoteOrigin{pattern("https://*.example.com/*")}};
  AccessTable table;
  table.allowed["plugin:demo|run"] = {local_main, remote_any};
  table.allowed["plugin:demo|stop"] = {local_main};
  // The same grant is also listed as denied for stop, so stop is refused even though it is
  // allowed.
  table.denied["plugin:demo|stop"] = {local_main};
  // With a manifest, a key missing from the table, such as open_orbelune, gets no free pass and is
  // refused.
  table.app_has_manifest = true;

  struct Case {
    std::string_view key, origin, window, webview;
    std::optional<std::size_t> resolved;  // index of the one grant that resolves; none: refused
  };
  // Worked cases: a local page in window "main" resolves local_main (index 0). The same page in
  // window "other" with web-view tour-1 matches neither grant. An example.com page with web-view
  // tour-1 resolves remote_any (index 1), but not with web-view "main", and example.org never
  // matches the origin pattern.
  const Case cases[] = {
      {"plugin:demo|run", kStartPageUrl, "main", "main", 0},
      {"plugin:demo|run", kStartPageUrl, "other", "tour-1", std::nullopt},   // local page, remote-only pattern
      {"plugin:demo|run", "https://a.example.com/page", "other", "tour-1", 1},
      {"plugin:demo|run", "https://a.example.com/page", "main", "main", std::nullopt},
      {"plugin:demo|run", "https://example.org/page", "other", "tour-1", std::nullopt},
      {"plugin:demo|stop", kStartPageUrl, "main", "main", std::nullopt},     // denied wins over allowed
      {"open_orbelune", kStartPageUrl, "main", "main", std::nullopt},        // a manifest: grants needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::string(c.origin) + " " + std::string(c.window));
    const auto result = check_access(table, c.key, {c.origin, c.window, c.webview});
    // ASSERT leaves the whole test on a mismatch, so later cases go unchecked after the first
    // failure.
    ASSERT_EQ(result.has_value(), c.resolved.has_value());
    if (!c.resolved) continue;
    ASSERT_EQ(result->size(), 1u);
    // Compares addresses, so the grant returned must point into the table's own vector, and the
    // index names which entry.
    EXPECT_EQ(result->front(), &table.allowed["plugin:demo|run"][*c.resolved]);
  }
}

}  // namespace
}  // namespace orbelune::config
