// The start page on the real host, its GTK window and the local server, in this process:
// the exact text of the error line, and what a successful open does to the page, read from
// the page itself. Host events reach the page through the host's own event path.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "drag_source.h"
#include "main_loop.h"
#include "live_host.h"

namespace orbelune::e2e {
namespace {

using gtk_test::DragSource;
using gtk_test::pump_for;
using gtk_test::xdotool_pumping;

using gtk_test::LiveHost;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kNoWeb =
    "Ce .orbelune ne contient pas de web viewer intégré. Il a été créé avec une version antérieure de "
    "Orbelune. Régénérez le fichier depuis Orbelune Mac pour l'ouvrir ici.";

class StartPage : public ::testing::Test {
 protected:
  // One host per program: GTK stays on the display it first opened. The host's server and
  // the command's extraction folders use this program's temporary directory: a folder of its own.
  static void SetUpTestSuite() {
    work = new fs::path(fs::temp_directory_path() / ("e2e-page-" + std::to_string(getpid())));
    fs::remove_all(*work);
    fs::create_directories(*work / "tmp");
    fs::create_directories(*work / "f");
    setenv("TMPDIR", (*work / "tmp").c_str(), 1);
    std::string error;
    host = LiveHost::start(error).release();
    if (!host) skip_reason = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
    fs::remove_all(*work);
    delete work;
  }
  void SetUp() override {
    if (!host) GTEST_SKIP() << *skip_reason;
  }

  static fs::path file(const std::string& name) { return *work / "f" / name; }

  // The host event, emitted through the host as its window backend does for a real drop.
  static void emit(const std::string& event, const json& payload) {
    const auto result = host->run("await window.__ORBELUNE__.event.emit(JSON.parse(text).e, JSON.parse(text).p);",
                                  json{{"e", event}, {"p", payload}}.dump());
    ASSERT_TRUE(result.ok) << result.text;
  }

  static json error_line() {
    const auto result = host->run(R"JS(
      const line = document.getElementById("errorMsg");
      return { text: line.textContent, hidden: line.hidden, elements: line.childElementCount };
    )JS");
    return result.ok ? json::parse(result.text) : json{{"failed", result.text}};
  }

  // The error line once its text is `expected`, or as it is when the wait ends.
  static json wait_for_error_line(const std::string& expected) {
    json line;
    LiveHost::pump_until([&] { return (line = error_line()).value("text", "") == expected; }, 15s);
    return line;
  }

  static inline LiveHost* host = nullptr;
  static inline fs::path* work = nullptr;
  static inline std::string* skip_reason = nullptr;
};

void write_package_without_web(const fs::path& path) {
  const std::string command = std::string(E2E_PYTHON) +
                              " -c \"import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr('project.json', "
                              "'{}')\" '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(StartPage, ErrorLineShowsEachFailureAsPlainText) {
  ASSERT_NO_FATAL_FAILURE(write_package_without_web(file("sans-web.orbelune")));
  const std::string markup = file("<b>x</b> & <i>y</i>.orbelune").string();
  const struct {
    const char* name;
    json paths;
    std::string shown;
  } cases[] = {
      {"only other files", {file("a.txt").string(), file("dossier").string()}, "Merci de déposer un fichier .orbelune"},
      {"missing package, markup in its name", {markup},
       "Impossible d'ouvrir cette visite : Fichier introuvable : " + markup},
      {"package without web export", {file("sans-web.orbelune").string()},
       "Impossible d'ouvrir cette visite : " + kNoWeb},
      {"only the first package counts", {file("absente.ORBELUNE").string(), file("sans-web.orbelune").string()},
       "Impossible d'ouvrir cette visite : Fichier introuvable : " + file("absente.ORBELUNE").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(emit("drag-drop", {{"paths", c.paths}}));
    const json line = wait_for_error_line(c.shown);
    EXPECT_EQ(line, (json{{"text", c.shown}, {"hidden", false}, {"elements", 0}}));
  }

  // A drop that carries no path changes nothing.
  for (const json& payload : {json{{"paths", json::array()}}, json(nullptr), json::object()}) {
    SCOPED_TRACE(payload.dump());
    ASSERT_NO_FATAL_FAILURE(emit("drag-drop", payload));
    LiveHost::pump_for(300ms);
    EXPECT_EQ(error_line().value("text", ""), cases[3].shown);
  }
}

TEST_F(StartPage, CancellingTheDialogAfterAnErrorLeavesTheLineHiddenAndEmpty) {
  ASSERT_NO_FATAL_FAILURE(emit("drag-drop", {{"paths", {file("absente.orbelune").string()}}}));
  ASSERT_EQ(wait_for_error_line("Impossible d'ouvrir cette visite : Fichier introuvable : " +
                                file("absente.orbelune").string())
                .value("hidden", true),
            false);

  ASSERT_TRUE(host->run(R"JS(document.getElementById("openBtn").click();)JS").ok);
  ASSERT_TRUE(xdotool_pumping("search --sync --onlyvisible --name '^Ouvrir une visite Orbelune$' "
                              "windowfocus --sync sleep 0.3 key Escape"));
  // The page hears the dialog's answer after the dialog has gone.
  LiveHost::pump_for(1s);
  EXPECT_EQ(error_line(), (json{{"text", ""}, {"hidden", true}, {"elements", 0}}));
}

TEST_F(StartPage, OpeningTitlesTheDocumentThenTheTourPageReplacesTheStartPage) {
  const fs::path package = file("TOUR.ORBELUNE");
  ASSERT_EQ(std::system((std::string(E2E_PYTHON) + " " + E2E_SAMPLE_SCRIPT + " " + package.string()).c_str()), 0);
  std::vector<std::string> titles;
  const gulong handler = g_signal_connect(
      host->view(), "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer seen) noexcept {
        const char* title = webkit_web_view_get_title(view);
        static_cast<std::vector<std::string>*>(seen)->push_back(title ? title : "");
      }),
      &titles);

  ASSERT_NO_FATAL_FAILURE(emit("drag-drop", {{"paths", {file("a.txt").string(), package.string(), file("c.png").string()}}}));
  const std::string tour_title = "Observatoire du Pic — Visite virtuelle";
  const bool arrived = LiveHost::pump_until(
      [&] { return !titles.empty() && titles.back() == tour_title && !webkit_web_view_is_loading(host->view()); }, 20s);
  g_signal_handler_disconnect(host->view(), handler);
  ASSERT_TRUE(arrived) << json(titles).dump();

  // The start page titled itself after the project just before it went.
  const std::string project_title = "Visite d'exemple — Observatoire du Pic — Orbelune Viewer";
  const auto named = std::find(titles.begin(), titles.end(), project_title);
  EXPECT_NE(named, titles.end()) << json(titles).dump();
  EXPECT_LT(named - titles.begin(), static_cast<long>(titles.size()) - 1);
  EXPECT_STREQ(gtk_window_get_title(host->window()), "Orbelune Viewer");

  const std::string uri = webkit_web_view_get_uri(host->view());
  EXPECT_TRUE(std::regex_match(uri, std::regex("http://127\\.0\\.0\\.1:" + std::to_string(host->server_port()) +
                                               "/orbelune-[0-9a-f]+/web/tour/index\\.html")))
      << uri;
  const auto page = host->run(R"JS(
    const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== "none";
    return {
      startPageLeft: ["dropZone", "openBtn", "errorMsg"].every((id) => document.getElementById(id) === null),
      fullscreen: shown('[data-action="fullscreen"]'),
      pause: shown('[data-action="autorotate"]'),
      panoramaLoaded: [...document.images].every((img) => img.complete && img.naturalWidth === 2048),
    };
  )JS");
  ASSERT_TRUE(page.ok) << page.text;
  EXPECT_EQ(json::parse(page.text),
            (json{{"startPageLeft", true}, {"fullscreen", false}, {"pause", true}, {"panoramaLoaded", true}}));
}

}  // namespace
}  // namespace orbelune::e2e
