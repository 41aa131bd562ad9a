// Routing of page calls: the access check, the dispatcher, the host's sets and modules.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace orbelune::webhost::testing {
namespace {

struct RouteCase {
  const char* name;
  // Held by reference; the named cases bind kStartPage or kTourPage.
  const std::string& origin;
  const char* cmd;
  const char* args;
  bool ok;
  const char* value;   // the reply's value as JSON text
};

// From the start page an unknown name answers "not found" and a granted command no module offers
// answers "is not available here"; from the tour page every name, known or not, answers "not
// allowed by ACL", since the access check runs before any lookup. The first listen in a fresh host
// gets id 1.
const RouteCase route_cases[] = {
    // The application command: open from the start page, refused from anywhere else.
    {"app_command_from_start_page", kStartPage, "open_orbelune", R"({"path":"/no/such.orbelune"})", false,
     R"("Fichier introuvable : /no/such.orbelune")"},
    {"app_command_from_tour_page", kTourPage, "open_orbelune", R"({"path":"/x"})", false,
     R"("Command open_orbelune not allowed by ACL")"},
    // Only the exact name reaches the command.
    {"trailing_blank", kStartPage, "open_orbelune ", "{}", false, R"("Command open_orbelune  not found")"},
    {"capital_letter", kStartPage, "Open_orbelune", "{}", false, R"("Command Open_orbelune not found")"},
    {"byte_missing", kStartPage, "open_orbelun", "{}", false, R"("Command open_orbelun not found")"},
    {"byte_added", kStartPage, "open_orbelunee", "{}", false, R"("Command open_orbelunee not found")"},
    {"empty_name", kStartPage, "", "{}", false, R"("Command  not found")"},
    {"unknown_from_tour_page", kTourPage, "whatever", "{}", false, R"("Command whatever not allowed by ACL")"},
    // Module commands need a grant.
    {"granted_set_title", kStartPage, "plugin:window|set_title", R"({"title":"T"})", true, "null"},
    {"granted_app_name", kStartPage, "plugin:app|name", "{}", true, R"("Orbelune Viewer")"},
    {"granted_app_version", kStartPage, "plugin:app|version", "{}", true, R"("1.1.0")"},
    {"granted_listen", kStartPage, "plugin:event|listen", R"({"event":"drag-drop"})", true, "1"},
    {"granted_but_not_offered", kStartPage, "plugin:menu|new", "{}", false,
     R"("Command plugin:menu|new is not available here")"},
    {"granted_scope_name", kStartPage, "plugin:fs|scope-app-index", "{}", false,
     R"("Command plugin:fs|scope-app-index is not available here")"},
    {"confirm_not_granted", kStartPage, "plugin:dialog|confirm", R"({"message":"?"})", false,
     R"("Command plugin:dialog|confirm not allowed by ACL")"},
    {"write_file_not_granted", kStartPage, "plugin:fs|write_file", "{}", false,
     R"("Command plugin:fs|write_file not allowed by ACL")"},
    {"open_path_not_granted", kStartPage, "plugin:opener|open_path", "{}", false,
     R"("Command plugin:opener|open_path not allowed by ACL")"},
    {"case_differs_from_grant", kStartPage, "plugin:dialog|Open", "{}", false,
     R"("Command plugin:dialog|Open not allowed by ACL")"},
    {"unknown_module", kStartPage, "plugin:nothing|here", "{}", false,
     R"("Command plugin:nothing|here not allowed by ACL")"},
    {"listen_from_tour_page", kTourPage, "plugin:event|listen", R"({"event":"drag-drop"})", false,
     R"("Command plugin:event|listen not allowed by ACL")"},
    {"open_url_from_tour_page", kTourPage, "plugin:opener|open_url", R"({"url":"https://example.com"})", false,
     R"("Command plugin:opener|open_url not allowed by ACL")"},
    {"dialog_from_tour_page", kTourPage, "plugin:dialog|open", "{}", false,
     R"("Command plugin:dialog|open not allowed by ACL")"},
    // Arguments that are not an object: the access check still comes first.
    {"array_args_from_tour_page", kTourPage, "open_orbelune", "[1]", false,
     R"("Command open_orbelune not allowed by ACL")"},
    {"text_args_to_module_from_tour_page", kTourPage, "plugin:dialog|open", R"("x")", false,
     R"("Command plugin:dialog|open not allowed by ACL")"},
    // A host page name that only looks local.
    {"lookalike_origin", "http://localhost:1430/index.html", "open_orbelune", "{}", false,
     R"("Command open_orbelune not allowed by ACL")"},
};

// A fresh Host per case, so listener ids and backend records start over each time.
TEST(Routing, AccessCheckThenHandler) {
  for (const auto& c : route_cases) {
    SCOPED_TRACE(c.name);
    Host host;
    auto page = host.page(c.origin);
    const auto reply = page.call(c.cmd, nlohmann::json::parse(c.args));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ok, c.ok);
    EXPECT_EQ(value_text(*reply), c.value);
  }
}

TEST(Routing, RefusedCallReachesNoHandler) {
  Host host;
  auto tour = host.page(kTourPage);
  // ASSERT_TRUE only checks that a refused reply arrived.
  ASSERT_TRUE(tour.call("plugin:window|set_title", {{"title", "hijacked"}}));
  ASSERT_TRUE(tour.call("plugin:opener|open_url", {{"url", "https://example.com"}}));
  // Neither handler ran: no title was set and no URL opened.
  EXPECT_TRUE(host.backend->titles.empty());
  EXPECT_TRUE(host.backend->opened_urls.empty());
}

TEST(Routing, WindowOtherThanMainIsRefused) {
  Host host;
  auto page = host.page(kStartPage, "second");
  // The grants name only the main window, so even plugin:app|name is refused from "second".
  const auto reply = page.call("plugin:app|name");
  ASSERT_TRUE(reply);
  EXPECT_EQ(value_text(*reply), R"("Command plugin:app|name not allowed by ACL")");
}

struct InvalidArgsCase {
  const char* cmd;
  const char* args;
  const char* value;
};

// Each message names the failing key, the command without its plugin prefix, and the reason; a
// null path counts as missing, and non-object arguments are reported under `path` for
// open_orbelune but under `args` for the dialog module, while a nested option is reported by its
// own key.
const InvalidArgsCase invalid_args_cases[] = {
    {"open_orbelune", "{}",
     R"("invalid args `path` for command `open_orbelune`: missing required key `path`")"},
    {"open_orbelune", R"({"path":null})",
     R"("invalid args `path` for command `open_orbelune`: missing required key `path`")"},
    {"open_orbelune", R"({"path":42})",
     R"("invalid args `path` for command `open_orbelune`: expected a string, found number")"},
    {"open_orbelune", R"(["/a.orbelune"])",
     R"("invalid args `path` for command `open_orbelune`: expected an object of arguments, found array")"},
    {"plugin:dialog|open", R"("x")",
     R"("invalid args `args` for command `open`: expected an object of arguments, found string")"},
    {"plugin:opener|open_url", R"({"url":["x"]})",
     R"("invalid args `url` for command `open_url`: expected a string, found array")"},
    {"plugin:dialog|open", R"({"options":{"multiple":"yes"}})",
     R"("invalid args `multiple` for command `open`: expected a boolean, found string")"},
    {"plugin:dialog|message", R"({"title":"no message"})",
     R"("invalid args `message` for command `message`: missing required key `message`")"},
    {"plugin:event|listen", R"({"event":"drag drop"})",
     R"("invalid args `event` for command `listen`: event names are made of letters, digits and the characters -, /, : and _")"},
    {"plugin:window|set_title", R"({"title":false})",
     R"("invalid args `title` for command `set_title`: expected a string, found boolean")"},
};

TEST(Routing, InvalidArgumentsNameKeyCommandAndReason) {
  // One Host for all cases, since refused calls change no state the next case reads.
  Host host;
  auto page = host.page(kStartPage);
  for (const auto& c : invalid_args_cases) {
    SCOPED_TRACE(c.cmd + std::string(" ") + c.args);
    const auto reply = page.call(c.cmd, nlohmann::json::parse(c.args));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(value_text(*reply), c.value);
  }
}

TEST(PageChannel, MalformedCallsAreAnsweredWhenTheyHaveAnId) {
  Host host;
  const PageSite site{kStartPage, "main", "main"};
  // Unparsable text has no id to answer, so nothing is sent for it.
  host.app.receive_page_message(site, "not json");
  host.app.receive_page_message(site, R"({"cmd":"plugin:app|name"})");   // no id: nobody to answer
  host.app.receive_page_message(site, R"({"id":"a","cmd":7})");
  host.app.receive_page_message(site, R"({"id":"c","cmd":"plugin:app|name"})");   // args may be left out
  host.backend->run_pending();
  // Only the two calls with an id get replies: "a" refused for its non-string cmd, "c" answered
  // though it has no args.
  ASSERT_EQ(host.backend->sent.size(), 2u);
  EXPECT_EQ(host.backend->sent[0].text,
            R"({"kind":"reply","id":"a","ok":false,"value":"invalid call: `cmd` must be a string"})");
  EXPECT_EQ(host.backend->sent[1].text, R"({"kind":"reply","id":"c","ok":true,"value":"Orbelune Viewer"})");
}

// A dispatcher that takes a call and loses it must still not leave the page waiting.
TEST(Responder, DroppedCallIsRejected) {
  auto backend = std::make_shared<TestBackend>();
  AppBuilder builder = new_app_builder();
  // The dispatcher claims the call, moves it into a local and lets it go out of scope without
  // answering.
  set_command_dispatcher(builder, [](CommandCall&& call) {
    CommandCall lost = std::move(call);
    return true;
  });
  auto app = build_app(std::move(builder), config::build_app_context(config::embedded_start_page()));
  ASSERT_TRUE(app);
  app->attach_backend(backend);
  TestPage page(*app, *backend, PageSite{kStartPage, "main", "main"});
  const auto reply = page.call("anything");
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  // Destroying the unanswered responder rejects the call with this text.
  EXPECT_EQ(value_text(*reply), R"("Command anything ended without an answer")");
  // Exactly one message: the rejection, with nothing sent twice.
  EXPECT_EQ(backend->sent.size(), 1u);
}

TEST(Responder, FirstAnswerWins) {
  std::vector<Answer> answers;
  Responder responder("cmd", [&](Answer answer) { answers.push_back(std::move(answer)); });
  // Only the first answer reaches the callback; later ones, including those through a moved-to
  // responder, are dropped.
  responder.answer({true, "1"});
  responder.answer({false, "2"});
  Responder moved = std::move(responder);
  moved.answer({true, "3"});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].json, "1");
}

// Two modules both named "dialog": the second replaces the first in place, so the list stays at
// two with the opener first.
TEST(Builder, ModuleOfTheSameNameIsReplaced) {
  struct Named final : Module {
    Named(std::string value) : value(std::move(value)) {}
    std::string_view name() const override { return "dialog"; }
    void handle(std::string_view, CommandCall call, HostServices&) override { resolve_value(call, value); }
    std::string value;
  };
  AppBuilder builder = new_app_builder();
  register_module(builder, init_opener_module());
  register_module(builder, std::make_unique<Named>("first"));
  register_module(builder, std::make_unique<Named>("second"));
  ASSERT_EQ(builder.modules.size(), 2u);
  EXPECT_EQ(builder.modules[0]->name(), "opener");

  auto app = build_app(std::move(builder), config::build_app_context(config::embedded_start_page()));
  ASSERT_TRUE(app);
  auto backend = std::make_shared<TestBackend>();
  app->attach_backend(backend);
  TestPage page(*app, *backend, PageSite{kStartPage, "main", "main"});
  const auto reply = page.call("plugin:dialog|open");
  ASSERT_TRUE(reply);
  // The call reaches the replacing module, which answers with its own value.
  EXPECT_EQ(value_text(*reply), R"("second")");
}

}  // namespace
}  // namespace orbelune::webhost::testing
