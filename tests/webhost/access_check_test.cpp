// The access check: origin classes, and grant resolution on a hand-made table.
#include "webhost/model/access_check.h"

#include <string>

#include <gtest/gtest.h>

namespace orbelune::webhost {
namespace {

// The application's own origin, as the application fills it in.
const AppOrigin app_origin{.scheme = "orbelune", .host = "localhost"};
constexpr std::string_view app_base = "orbelune://localhost";
constexpr std::string_view start_page = "orbelune://localhost/index.html";

TEST(ClassifyOrigin, Table) {
  struct Case {
    std::string_view origin;
    OriginClass want;
  };
  constexpr Case cases[] = {
      {app_base, OriginClass::Local},
      {start_page, OriginClass::Local},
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
    EXPECT_EQ(classify_origin(app_origin, c.origin), c.want);
  }
}

// The scheme and host are the application's: with another pair, the old origin is a stranger.
TEST(ClassifyOrigin, TakesSchemeAndHostFromTheApplication) {
  const AppOrigin other{.scheme = "demo", .host = "pages"};
  struct Case {
    std::string_view origin;
    OriginClass want;
  };
  constexpr Case cases[] = {
      {"demo://pages/index.html", OriginClass::Local},
      {"DEMO://Pages:8/", OriginClass::Local},
      {"demo://demo.localhost/", OriginClass::Local},
      {"demo://localhost/", OriginClass::Remote},
      {"demo://orbelune.localhost/", OriginClass::Remote},
      {"orbelune://localhost/index.html", OriginClass::Remote},
      {"http://pages/", OriginClass::Remote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    EXPECT_EQ(classify_origin(other, c.origin), c.want);
  }
}

// Grant resolution on a hand-made table: origin kinds, web-view patterns and denied keys.
TEST(GrantResolution, HandMadeTable) {
  const auto pattern = [](std::string_view text) { return *compile_path_pattern(text); };
  const CommandGrant local_main{.scope_key = {}, .window_patterns = {pattern("main")}, .webview_patterns = {},
                                .origin_kind = LocalOrigin{}};
  const CommandGrant remote_any{.scope_key = 7, .window_patterns = {}, .webview_patterns = {pattern("tour-*")},
                                .origin_kind = RemoteOrigin{pattern("https://*.example.com/*")}};
  AccessTable table;
  table.allowed["plugin:demo|run"] = {local_main, remote_any};
  table.allowed["plugin:demo|stop"] = {local_main};
  table.denied["plugin:demo|stop"] = {local_main};
  table.app_has_manifest = true;

  struct Case {
    std::string_view key, origin, window, webview;
    std::optional<std::size_t> resolved;  // index of the one grant that resolves; none: refused
  };
  const Case cases[] = {
      {"plugin:demo|run", start_page, "main", "main", 0},
      {"plugin:demo|run", start_page, "other", "tour-1", std::nullopt},   // local page, remote-only pattern
      {"plugin:demo|run", "https://a.example.com/page", "other", "tour-1", 1},
      {"plugin:demo|run", "https://a.example.com/page", "main", "main", std::nullopt},
      {"plugin:demo|run", "https://example.org/page", "other", "tour-1", std::nullopt},
      {"plugin:demo|stop", start_page, "main", "main", std::nullopt},     // denied wins over allowed
      {"open_orbelune", start_page, "main", "main", std::nullopt},        // a manifest: grants needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::string(c.origin) + " " + std::string(c.window));
    const auto result = check_access(table, app_origin, c.key, {c.origin, c.window, c.webview});
    ASSERT_EQ(result.has_value(), c.resolved.has_value());
    if (!c.resolved) continue;
    ASSERT_EQ(result->size(), 1u);
    EXPECT_EQ(result->front(), &table.allowed["plugin:demo|run"][*c.resolved]);
  }
}

}  // namespace
}  // namespace orbelune::webhost
