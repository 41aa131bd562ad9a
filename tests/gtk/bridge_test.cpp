// Calls from real pages in the real window: what the access check sees, what comes back, and
// what frames and other origins can reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "live_host.h"
#include "server/served_folders.h"

namespace orbelune::gtk_test {
namespace {

using nlohmann::json;

// One live host serves every test in the suite: it is started once, and each test then reloads the
// start page.
class BridgeTest : public ::testing::Test {
 protected:
  // If the host fails to start, its error is kept so each test is skipped with that reason. The
  // served folder is made only when the server has a port, since port 0 means the local server did
  // not start.
  static void SetUpTestSuite() {
    std::string error;
    host = LiveHost::start(error).release();
    if (!host) start_error = new std::string(error);
    if (host && host->server_port() != 0) make_served_folder();
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
    // The folder is removed only if it was made; served_folder stays empty otherwise.
    if (!served_folder.empty()) std::filesystem::remove_all(served_folder);
  }
  // Every test begins on the application's start page, so a test that navigated elsewhere leaves
  // nothing for the next one.
  void SetUp() override {
    if (!host) GTEST_SKIP() << *start_error;
    ASSERT_TRUE(host->navigate("orbelune://localhost/index.html"));
  }

  // A folder the local server serves, with a page and a page meant for an iframe.
  static void make_served_folder() {
    // The process id keeps two runs at once apart, e.g. pid 4242 gives orbelune-gtktest-4242 under
    // the temp directory.
    served_folder = std::filesystem::temp_directory_path() / ("orbelune-gtktest-" + std::to_string(getpid()));
    std::filesystem::create_directories(served_folder);
    register_extraction_folder(served_folder);
    std::ofstream(served_folder / "index.html") << "<!doctype html><title>tour</title><p>tour page</p>";
    // Reports to its parent what a frame can see of the bridge.
    std::ofstream(served_folder / "frame.html") << R"(<!doctype html><script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      parent.postMessage(JSON.stringify({
        ipc: typeof window.__ORBELUNE_IPC__,
        bridge: typeof window.__ORBELUNE__,
        handler: typeof (handlers && handlers.orbelune),
      }), "*");
    </script>)";
  }
  static std::string served_url(const std::string& file) {
    return "http://127.0.0.1:" + std::to_string(host->server_port()) + "/" + served_folder.filename().string() +
           "/" + file;
  }

  // Sends cmd with args serialized to JSON and records a failed run as a test failure. On success
  // the answer text is parsed; on failure null JSON comes back, so the caller's comparison fails
  // instead of json::parse throwing on error text.
  static json invoke(const std::string& cmd, const json& args = json::object()) {
    const ScriptResult result = host->invoke(cmd, args.dump());
    EXPECT_TRUE(result.ok) << result.text;
    return result.ok ? json::parse(result.text) : json();
  }

  // Shared by all tests, and valid from SetUpTestSuite to TearDownTestSuite.
  static inline LiveHost* host = nullptr;
  static inline std::string* start_error = nullptr;
  static inline std::filesystem::path served_folder;
};

// The answer for a refused command names the key as sent, e.g. refused("plugin:App|name") has the
// value "Command plugin:App|name not allowed by ACL".
json refused(const std::string& key) { return {{"ok", false}, {"value", "Command " + key + " not allowed by ACL"}}; }

// Keys are matched exactly: plugin:App|name is refused though plugin:app|name passes, and a
// trailing space turns open_orbelune into an unknown command rather than the application's own.
TEST_F(BridgeTest, StartPageCallsAreCheckedAsTheApplicationsOwnOrigin) {
  const std::string missing = "/nonexistent/package.orbelune";
  struct Case {
    std::string cmd;
    json args;
    json expected;
  } cases[] = {
      {"plugin:app|name", json::object(), {{"ok", true}, {"value", "Orbelune Viewer"}}},
      {"plugin:window|title", json::object(), {{"ok", true}, {"value", "Orbelune Viewer"}}},
      {"plugin:dialog|confirm", {{"message", "?"}}, refused("plugin:dialog|confirm")},
      {"plugin:fs|write_file", {{"path", "/tmp/x"}}, refused("plugin:fs|write_file")},
      {"plugin:App|name", json::object(), refused("plugin:App|name")},
      // The application's own command passes without a grant and reaches the dispatcher.
      {"open_orbelune", {{"path", missing}}, {{"ok", false}, {"value", "Fichier introuvable : " + missing}}},
      {"open_orbelune ", {{"path", missing}}, {{"ok", false}, {"value", "Command open_orbelune  not found"}}},
  };
  // Streaming c.cmd names the failing case.
  for (const auto& c : cases) EXPECT_EQ(invoke(c.cmd, c.args), c.expected) << c.cmd;
}

// Pages of the local server have an http origin; none of these keys passes from there, not even
// those the start page may call.
TEST_F(BridgeTest, EveryCallFromALocalServerPageIsRefused) {
  if (host->server_port() == 0) GTEST_SKIP() << "the local server did not start";
  ASSERT_TRUE(host->navigate(served_url("index.html")));
  // Each key gets the same arguments; the expected answer is the refusal whatever they hold.
  for (const std::string key : {"open_orbelune", "plugin:event|listen", "plugin:opener|open_url", "plugin:app|name",
                                "plugin:dialog|open"}) {
    EXPECT_EQ(invoke(key, {{"event", "drag-drop"}, {"url", "https://example.org/"}, {"path", "/x"}}), refused(key))
        << key;
  }
}

TEST_F(BridgeTest, AnswerTextsReachThePageAsDataNeverAsCode) {
  // The command echoes the path in its message: quotes, a script end tag, line and paragraph
  // separators and a break-out attempt come back as the same characters.
  const std::string path = "/nonexistent/\"'</script>\u2028\u2029\\\n`${alert(1)}`\"); window.__pwned = 1; (\"é";
  EXPECT_EQ(invoke("open_orbelune", {{"path", path}}),
            (json{{"ok", false}, {"value", "Fichier introuvable : " + path}}));
  // Had any part of the path run as script, __pwned would be 1. The run returns its result as
  // JSON, so the type string comes back quoted.
  EXPECT_EQ(host->run("return typeof window.__pwned;").text, "\"undefined\"");
}

// The start page sees the bridge object but not the raw webkit message handler; the iframe from
// the local server must see none of the three.
TEST_F(BridgeTest, TheHandlerIsOutOfReachOfThePageWorldAndOfFrames) {
  EXPECT_EQ(host->run("return typeof window.__ORBELUNE_IPC__;").text, "\"object\"");
  EXPECT_EQ(host->run("const h = window.webkit && window.webkit.messageHandlers;"
                      "return typeof (h && h.orbelune);")
                .text,
            "\"undefined\"");
  // The start page checks above have already run when this skips.
  if (host->server_port() == 0) GTEST_SKIP() << "the local server did not start";
  // The served URL reaches the script as `text`. The promise settles on the first message, which
  // frame.html posts as soon as it loads.
  const ScriptResult seen = host->run(R"JS(
    return await new Promise((resolve) => {
      window.addEventListener("message", (event) => resolve(JSON.parse(event.data)), { once: true });
      const frame = document.createElement("iframe");
      frame.src = text;
      document.body.appendChild(frame);
    });
  )JS",
                                      served_url("frame.html"));
  ASSERT_TRUE(seen.ok) << seen.text;
  EXPECT_EQ(json::parse(seen.text), (json{{"ipc", "undefined"}, {"bridge", "undefined"}, {"handler", "undefined"}}));
}

// The first toplevel of the type, other than the main window.
template <typename Check>
GtkWindow* find_toplevel(Check is_wanted) {
  GtkWindow* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  // Each visible toplevel that passes the check replaces the earlier match, so the last one in the
  // list is returned; null if none.
  for (GList* item = toplevels; item; item = item->next) {
    if (is_wanted(GTK_WIDGET(item->data)) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WINDOW(item->data);
    }
  }
  // Only the list is freed; the windows in it are not.
  g_list_free(toplevels);
  return found;
}

// The page opens the chooser itself through the bridge and stores either the resolved value or the
// error in __answer, which the test polls.
TEST_F(BridgeTest, OpenDialogShowsTheTitleAndACaseBlindFilterAndCancelGivesNull) {
  host->run(R"JS(
    window.__answer = undefined;
    window.__ORBELUNE__.core.invoke("plugin:dialog|open", { options: {
      title: "Ouvrir une visite Orbelune", multiple: false, directory: false,
      filters: [{ name: "Visite Orbelune", extensions: ["orbelune"] }] } })
      .then((value) => { window.__answer = { value }; }, (error) => { window.__answer = { error }; });
  )JS");
  GtkWindow* dialog = nullptr;
  // The assignment inside the lambda keeps the dialog once pump_until sees it.
  ASSERT_TRUE(LiveHost::pump_until([&] { return (dialog = find_toplevel([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); })); }));
  EXPECT_STREQ(gtk_window_get_title(dialog), "Ouvrir une visite Orbelune");
  EXPECT_EQ(gtk_window_get_transient_for(dialog), host->window());

  // The list is new, but its filters belong to the chooser, so freeing just the list leaves filter
  // valid.
  GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
  ASSERT_EQ(g_slist_length(filters), 1u);
  auto* filter = GTK_FILE_FILTER(filters->data);
  g_slist_free(filters);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Visite Orbelune");
  // Any letter case of the extension passes; a name that merely contains it, or is the bare word,
  // does not.
  for (const auto& [name, shown] : {std::pair{"tour.orbelune", true}, {"TOUR.ORBELUNE", true}, {"Tour.Orbelune", true},
                                    {"tour.orbelune.txt", false}, {"orbelune", false}}) {
    GtkFileFilterInfo info{};
    // The filter is queried by display name alone, so contains flags only that field.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, shown) << name;
  }

  // Cancel resolves the call with null rather than rejecting it, giving {"value":null}.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(LiveHost::pump_until([&] { return host->run("return window.__answer !== undefined;").text == "true"; }));
  EXPECT_EQ(host->run("return window.__answer;").text, R"({"value":null})");
}

// A message box opened from the start page stays open while the window navigates to a served page;
// closing it afterwards must not fire an __orbelune_answer__ event in the new page.
TEST_F(BridgeTest, AnAnswerMeantForAnEarlierPageIsDropped) {
  if (host->server_port() == 0) GTEST_SKIP() << "the local server did not start";
  // The message box keeps its call open while the window moves on to another page.
  host->run(R"JS(window.__ORBELUNE__.core.invoke("plugin:dialog|message", { message: "Bonjour", title: "Note" });)JS");
  GtkWindow* box = nullptr;
  ASSERT_TRUE(LiveHost::pump_until([&] { return (box = find_toplevel([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); })); }));
  EXPECT_STREQ(gtk_window_get_title(box), "Note");

  ASSERT_TRUE(host->navigate(served_url("index.html")));
  host->run(R"JS(
    window.__answers = 0;
    document.addEventListener("__orbelune_answer__", () => { window.__answers += 1; });
  )JS");
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // 300 ms of pumping gives any late answer time to arrive; a count of 0 means it was dropped.
  LiveHost::pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(host->run("return window.__answers;").text, "0");
}

TEST_F(BridgeTest, MessageBoxAnswersTheCallingPageWhenClosed) {
  // The text carries markup characters, which must be shown as typed; kind "error" must become
  // GTK_MESSAGE_ERROR.
  host->run(R"JS(
    window.__answer = undefined;
    window.__ORBELUNE__.core.invoke("plugin:dialog|message", { message: "Bonjour <b>", kind: "error" })
      .then((value) => { window.__answer = { value }; });
  )JS");
  GtkWindow* box = nullptr;
  ASSERT_TRUE(LiveHost::pump_until([&] { return (box = find_toplevel([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); })); }));
  gchar* text = nullptr;
  GtkMessageType type{};
  // The string property comes back as a copy, hence the g_free.
  g_object_get(box, "text", &text, "message-type", &type, nullptr);
  EXPECT_STREQ(text, "Bonjour <b>");
  EXPECT_EQ(type, GTK_MESSAGE_ERROR);
  g_free(text);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  ASSERT_TRUE(LiveHost::pump_until([&] { return host->run("return window.__answer !== undefined;").text == "true"; }));
  EXPECT_EQ(host->run("return window.__answer;").text, R"({"value":null})");
}

}  // namespace
}  // namespace orbelune::gtk_test
