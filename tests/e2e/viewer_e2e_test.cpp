// The orbelune-viewer executable as a user drives it: the open button and the file dialog,
// files dragged from another window, and what the window then shows. Each test has its own
// X server and its own temporary directory for the viewer, where its extraction folders land.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "drag_source.h"
#include "main_loop.h"
#include "page_reports.h"
#include "screen.h"
#include "x_display.h"

namespace orbelune::e2e {
namespace {

using gtk_test::DragSource;
using gtk_test::pump_for;
using gtk_test::xdotool_pumping;

using namespace std::chrono_literals;
using gtk_test::capture;
using gtk_test::ChildProcess;
using gtk_test::XvfbServer;
namespace fs = std::filesystem;

constexpr const char* kDialogTitle = "Ouvrir une visite Orbelune";
constexpr int kWidth = 1100;
constexpr int kHeight = 720;


// The start page: its violet-to-pink button.
bool accent(Rgb p) { return p.r > 110 && p.b > 110 && p.g < 110; }
// The sample panorama's sunset glow over the horizon, and its dome label: no such orange on
// the start page.
bool glow(Rgb p) { return p.r > 180 && p.g > 90 && p.g < 165 && p.b < 125 && p.r - p.b > 80; }
// The error line's pale red text (#fca5a5).
bool error_ink(Rgb p) {
  return p.r > 190 && p.g > 110 && p.g < 205 && p.b > 110 && p.b < 205 && p.r - p.g > 35 && std::abs(p.g - p.b) < 25;
}
// The drop outline, dashed pink at half strength over the dark page.
bool outline(Rgb p) { return p.r > 90 && p.r > p.g + 50 && p.b > p.g + 20; }
// Light text of the tour's header and controls.
bool light(Rgb p) { return p.r > 170 && p.g > 170 && p.b > 170; }

// The open button's rows: the only ones with a wide run of its colours.
Box open_button(const Shot& shot) {
  int top = -1, bottom = -1;
  for (int y = 0; y < shot.height(); ++y) {
    if (shot.count(accent, {0, y, shot.width(), 1}) > 150) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0 || bottom - top < 10) return {};
  return {0, top, shot.width(), bottom - top + 1};
}

// Where the error line can show: below the open button (whose folder glyph has a few pixels
// of the line's colour) and above the footer.
Box error_area(const Shot& shot) {
  const Box button = open_button(shot);
  const int top = button.empty() ? 0 : button.y + button.height;
  return {0, top, shot.width(), shot.height() - 60 - top};
}

int error_pixels(const Shot& shot) { return shot.count(error_ink, error_area(shot)); }

bool start_page_shown(const Shot& shot) { return shot.count(accent) > 2000; }
bool tour_shown(const Shot& shot) { return shot.count(glow) > 5000 && shot.count(accent) < 200; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A package without the web export: only project.json.
void write_package_without_web(const fs::path& path) {
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('project.json', '{\"name\": \"Sans web\"}')\n";
  const fs::path py = path.parent_path() / "no-web.py";
  std::ofstream(py) << script;
  ASSERT_EQ(std::system((std::string(E2E_PYTHON) + " " + py.string() + " '" + path.string() + "'").c_str()), 0);
}

// What the video page said of one clip (see tests/e2e/make-video-tour.py): its last state, how
// far it got, and the loudest its sound was once unmuted.
struct ClipState {
  int reports = 0;
  double furthest = 0;
  double loudest = 0;
  int frames = 0;
  int error = 0;
  int ready = 0;
  bool paused = true;
  bool ended = false;
  std::string message;
};

std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reports are "/<clip>?t=1.25&error=0&ready=4&paused=0&ended=0&frames=31&muted=0&level=0.125&message=".
std::map<std::string, ClipState> clip_states(const std::vector<std::string>& targets) {
  std::map<std::string, ClipState> states;
  static const std::regex report(
      R"(/(\w+)\?t=([0-9.]+)&error=(\d+)&ready=(\d+)&paused=([01])&ended=([01])&frames=(\d+)&muted=([01])&)"
      R"(level=([0-9.]+)&message=(.*))");
  for (const auto& target : targets) {
    std::smatch match;
    if (!std::regex_match(target, match, report)) continue;
    ClipState& state = states[match[1]];
    ++state.reports;
    state.furthest = std::max(state.furthest, std::stod(match[2]));
    state.error = std::stoi(match[3]);
    state.ready = std::stoi(match[4]);
    state.paused = match[5] == "1";
    state.ended = match[6] == "1";
    state.frames = std::stoi(match[7]);
    if (match[8] == "0") state.loudest = std::max(state.loudest, std::stod(match[9]));
    state.message = percent_decoded(match[10]);
  }
  return states;
}

std::string describe(const ClipState& state) {
  static const char* const errors[] = {"none", "MEDIA_ERR_ABORTED", "MEDIA_ERR_NETWORK", "MEDIA_ERR_DECODE",
                                       "MEDIA_ERR_SRC_NOT_SUPPORTED"};
  std::ostringstream text;
  text << "media error " << state.error << " (" << (state.error >= 0 && state.error <= 4 ? errors[state.error] : "?")
       << ") \"" << state.message << "\", played up to " << state.furthest << " s, " << state.frames
       << " frames decoded, loudest sound " << state.loudest << ", readyState " << state.ready
       << (state.ended ? ", ended" : state.paused ? ", paused" : ", playing") << ", " << state.reports << " reports";
  return text.str();
}

class ViewerEndToEnd : public ::testing::Test {
 protected:
  // One X server per program, as GTK (for the drag sources) stays on the display it first
  // opened; CTest runs every test as a program of its own.
  static void SetUpTestSuite() {
    display = new XvfbServer();
    gtk_ready = display->running() && gtk_init_check(nullptr, nullptr);
  }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }

  void SetUp() override {
    if (!gtk_ready) GTEST_SKIP() << "Xvfb did not start";

    m_work = fs::temp_directory_path() / ("e2e-" + std::to_string(getpid()));
    ASSERT_FALSE(gtk_test::remove_once_released(m_work));
    fs::create_directories(m_app_tmp = m_work / "tmp");
    fs::create_directories(m_files = m_work / "f");
    m_sample = m_files / "exemple.orbelune";
    ASSERT_EQ(std::system((std::string(E2E_PYTHON) + " " + E2E_SAMPLE_SCRIPT + " " + m_sample.string()).c_str()), 0);
  }

  void TearDown() override {
    m_viewer.reset();
    if (!HasFailure()) gtk_test::remove_once_released(m_work);
  }

  // Starts the viewer with the test's temporary directory and waits for its start page.
  // It reaches no sound server or card, so that no test makes a sound where it runs and every
  // machine plays as CI does, without a sound card: GStreamer's automatic audio sink then falls
  // back to one that keeps time without a device.
  void start_viewer() {
    const std::string tmp = m_app_tmp.string();
    const std::string no_sound_server = "unix:" + (m_work / "no-sound-server").string();
    const std::string no_sound_cards = (m_work / "no-sound-cards.conf").string();
    std::ofstream{no_sound_cards};
    m_viewer = std::make_unique<ChildProcess>(
        std::vector<std::string>{E2E_VIEWER}, std::vector<std::string>{}, [=] {
          return setenv("TMPDIR", tmp.c_str(), 1) == 0 && setenv("PULSE_SERVER", no_sound_server.c_str(), 1) == 0 &&
                 setenv("ALSA_CONFIG_PATH", no_sound_cards.c_str(), 1) == 0 &&
                 setenv("JACK_NO_START_SERVER", "1", 1) == 0;
        });
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(m_viewer->pid()) +
                               " --name '^Orbelune Viewer$' 2>/dev/null";
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      const std::string found = capture(search);
      if (!found.empty()) {
        m_window = std::stoul(found);
        break;
      }
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(m_window, 0u) << m_viewer->stderr_text();
    const std::string geometry = capture("xwininfo -id " + std::to_string(m_window));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(geometry, match, std::regex(R"(Absolute upper-left X:\s*(\d+)\s+Absolute upper-left Y:\s*(\d+))")))
        << geometry;
    m_x = std::stoi(match[1]);
    m_y = std::stoi(match[2]);
    m_start = wait_for_shot(m_window, start_page_shown, 30s);
    ASSERT_TRUE(start_page_shown(m_start)) << "the start page did not show\n" << m_viewer->stderr_text();
    ASSERT_EQ(m_start.width(), kWidth);
    ASSERT_EQ(m_start.height(), kHeight);
  }

  std::string at(int dx, int dy) const { return std::to_string(m_x + dx) + " " + std::to_string(m_y + dy); }

  // The open button sits at the window's centre (see docs/start-page.png) and moves up when
  // the error line below it shows.
  void click_open_button() {
    const Box button = open_button(capture_window(m_window));
    ASSERT_FALSE(button.empty()) << "no open button";
    capture("xdotool mousemove " + at(kWidth / 2, button.y + button.height / 2) + " click 1");
  }
  // Out of the way of the button's hover look, over the page's plain background.
  void rest_pointer() { capture("xdotool mousemove " + at(kWidth - 30, kHeight - 30)); }

  static std::string wait_for_dialog() {
    std::string id = capture("timeout 20 xdotool search --sync --onlyvisible --name '^" + std::string(kDialogTitle) +
                             "$' 2>/dev/null | head -1");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }
  static bool dialog_open() {
    return !capture("xdotool search --onlyvisible --name '^" + std::string(kDialogTitle) + "$' 2>/dev/null").empty();
  }

  // Types `path` into the dialog's location bar and confirms it.
  void choose_in_dialog(const fs::path& path) {
    const std::string dialog = wait_for_dialog();
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    capture("xdotool windowfocus --sync " + dialog + " sleep 0.3 key ctrl+l sleep 0.3 type --delay 20 '" +
            path.string() + "'");
    // Autocompletion may eat an immediate Return.
    capture("xdotool sleep 0.5 key Return");
  }

  void cancel_dialog() {
    const std::string dialog = wait_for_dialog();
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    capture("xdotool windowfocus --sync " + dialog + " sleep 0.3 key Escape");
    for (auto deadline = std::chrono::steady_clock::now() + 10s; dialog_open();) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the dialog stayed open";
      std::this_thread::sleep_for(100ms);
    }
  }

  // Drags `paths` from a window of this program and lets go over the viewer's page.
  void drop(const std::vector<std::string>& paths) {
    DragSource source(paths);
    ASSERT_TRUE(xdotool_pumping("mousemove 40 40 sleep 0.3 mousedown 1 sleep 0.2 mousemove 50 50 sleep 0.1 "
                                "mousemove 70 70 sleep 0.1 mousemove " + at(200, 200) + " sleep 0.2 mousemove " +
                                at(500, 300) + " sleep 0.3 mouseup 1 sleep 0.3"));
    rest_pointer();
  }

  // The error line's text once it reads like `expected` (OCR, loosely), or the last reading.
  // The error line as OCR reads it, once it reads like `expected` and holds `verbatim` exactly.
  // A shot taken while the line still fades in can be misread, so it is read again.
  std::string wait_for_error_text(const std::string& expected, const std::string& verbatim = {}) {
    std::string text;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
      const Shot shot = wait_for_shot(m_window, [](const Shot& s) { return error_pixels(s) > 50; }, 2s);
      Box box = shot.bounds(error_ink, error_area(shot));
      if (!box.empty()) {
        box = {box.x - 8, box.y - 8, box.width + 16, box.height + 16};
        text = shot.read_text(box, error_ink);
        if (reads_like(text, expected) && loose(text).find(loose(verbatim)) != std::string::npos) return text;
      }
      std::this_thread::sleep_for(200ms);
    }
    return text;
  }

  std::vector<fs::path> extraction_folders() const {
    std::vector<fs::path> found;
    static const std::regex name("orbelune-[0-9a-f]+");
    for (const auto& entry : fs::directory_iterator(m_app_tmp)) {
      if (entry.is_directory() && std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    }
    return found;
  }

  // The tour of the sample package, as the window shows it once it is loaded.
  Shot wait_for_tour() {
    Shot shot = wait_for_shot(m_window, tour_shown, 30s);
    EXPECT_TRUE(tour_shown(shot)) << "the tour did not show\n" << m_viewer->stderr_text();
    // The panorama paints before the page's text: wait for the header to read.
    for (auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;) {
      if (loose(shot.read_text({20, 16, 500, 100}, light)).find("observatoiredupic") != std::string::npos) break;
      std::this_thread::sleep_for(200ms);
      shot = capture_window(m_window);
    }
    return shot;
  }

  void save_shot(const Shot& shot, const std::string& name) {
    fs::create_directories(E2E_SHOTS_DIR);
    EXPECT_TRUE(shot.save(fs::path(E2E_SHOTS_DIR) / name));
  }

  static inline XvfbServer* display = nullptr;
  static inline bool gtk_ready = false;
  fs::path m_work, m_app_tmp, m_files, m_sample;
  std::unique_ptr<ChildProcess> m_viewer;
  unsigned long m_window = 0;
  int m_x = 0, m_y = 0;
  Shot m_start;
};

TEST_F(ViewerEndToEnd, OpenButtonAndFileDialogShowTheSampleTourFromTheLocalServer) {
  ASSERT_NO_FATAL_FAILURE(start_viewer());
  save_shot(m_start, "start-page.png");

  ASSERT_NO_FATAL_FAILURE(click_open_button());
  ASSERT_NO_FATAL_FAILURE(choose_in_dialog(m_sample));
  rest_pointer();
  const Shot tour = wait_for_tour();
  save_shot(tour, "tour.png");
  EXPECT_GT(tour.differing(m_start), kWidth * kHeight / 2);

  const std::string header = tour.read_text({20, 16, 500, 100}, light);
  EXPECT_NE(loose(header).find("observatoiredupic"), std::string::npos) << header;
  // The page lays its controls out from the right: with the full-screen button hidden,
  // "Pause" takes the place at the right edge where "Plein écran" would stand.
  const std::string right_edge = tour.read_text({990, 18, 110, 56}, light);
  EXPECT_NE(loose(right_edge).find("pause"), std::string::npos) << right_edge;
  const std::string controls = tour.read_text({600, 18, 500, 56}, light);
  EXPECT_EQ(loose(controls).find("plein"), std::string::npos) << controls;

  // The page changes only the document's title; the native window keeps its own.
  EXPECT_EQ(capture("xdotool getwindowname " + std::to_string(m_window)), "Orbelune Viewer\n");

  const auto folders = extraction_folders();
  ASSERT_EQ(folders.size(), 1u);
  const std::string page = read_file(folders[0] / "web" / "tour" / "index.html");
  const std::string rule = "[data-action=\"fullscreen\"] { display: none !important; }";
  const auto rule_at = page.find(rule);
  ASSERT_NE(rule_at, std::string::npos) << page;
  EXPECT_EQ(page.find(rule, rule_at + 1), std::string::npos) << page;
  EXPECT_LT(rule_at, page.find("</head>"));
  EXPECT_TRUE(fs::is_regular_file(folders[0] / "web" / "tour" / "panorama.png"));
}

TEST_F(ViewerEndToEnd, FailedOpenFromTheDialogShowsTheMessageAndCancellingLaterLeavesTheLineHidden) {
  ASSERT_NO_FATAL_FAILURE(start_viewer());
  EXPECT_EQ(error_pixels(m_start), 0);

  const fs::path missing = m_files / "absente.orbelune";
  ASSERT_NO_FATAL_FAILURE(click_open_button());
  ASSERT_NO_FATAL_FAILURE(choose_in_dialog(missing));
  rest_pointer();
  const std::string expected = "Impossible d'ouvrir cette visite : Fichier introuvable : " + missing.string();
  const std::string shown = wait_for_error_text(expected);
  EXPECT_TRUE(reads_like(shown, expected)) << shown;

  ASSERT_NO_FATAL_FAILURE(click_open_button());
  ASSERT_NO_FATAL_FAILURE(cancel_dialog());
  rest_pointer();
  // Back to the start page exactly as it first showed: no error line, the layout re-centred.
  const Shot after = wait_for_shot(m_window, [&](const Shot& s) { return s.differing(m_start) < 300; }, 10s);
  EXPECT_EQ(error_pixels(after), 0);
  EXPECT_LT(after.differing(m_start), 300);
}

struct FailedDrop {
  const char* name;
  std::vector<std::string> files;   // under the test's file folder
  std::string shown;                // the error line's text; `{}` stands for the first file's path
  std::string verbatim;             // a part OCR must read without a slip
};

TEST_F(ViewerEndToEnd, DroppedFilesThatCannotOpenShowWhy) {
  ASSERT_NO_FATAL_FAILURE(write_package_without_web(m_files / "sans-web.orbelune"));
  std::ofstream(m_files / "a.txt") << "notes";
  std::ofstream(m_files / "c.png") << "not a picture";
  const std::vector<FailedDrop> cases = {
      {"no package among the files", {"a.txt", "c.png"}, "Merci de déposer un fichier .orbelune", "merci"},
      // Shown as text: the tags stay visible.
      {"missing package with markup in its name", {"<b>x</b>.orbelune"},
       "Impossible d'ouvrir cette visite : Fichier introuvable : {}", "<b>x</b>.orbelune"},
      {"package without web export", {"sans-web.orbelune"},
       "Impossible d'ouvrir cette visite : Ce .orbelune ne contient pas de web viewer intégré.", "webviewer"},
  };
  ASSERT_NO_FATAL_FAILURE(start_viewer());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (const auto& file : c.files) paths.push_back((m_files / file).string());
    std::string expected = c.shown;
    if (const auto slot = expected.find("{}"); slot != std::string::npos) expected.replace(slot, 2, paths[0]);
    ASSERT_NO_FATAL_FAILURE(drop(paths));
    const std::string shown = wait_for_error_text(expected, c.verbatim);
    EXPECT_TRUE(reads_like(shown, expected)) << shown;
    EXPECT_NE(loose(shown).find(loose(c.verbatim)), std::string::npos) << shown;
  }
  EXPECT_EQ(extraction_folders().size(), 1u) << "only the package without web export is extracted";
}

TEST_F(ViewerEndToEnd, DraggingOverTheWindowOutlinesItUntilTheDragLeaves) {
  ASSERT_NO_FATAL_FAILURE(start_viewer());
  // A band across the outline, 20 px inside the left edge, and one across the top.
  const Box left_band{12, 100, 16, 500};
  const Box top_band{100, 12, 900, 16};
  ASSERT_EQ(m_start.count(outline, left_band) + m_start.count(outline, top_band), 0);

  DragSource source({(m_files / "exemple.orbelune").string()});
  ASSERT_TRUE(xdotool_pumping("mousemove 40 40 sleep 0.3 mousedown 1 sleep 0.2 mousemove 50 50 sleep 0.1 "
                              "mousemove 70 70 sleep 0.1 mousemove " + at(200, 200) + " sleep 0.2 mousemove " +
                              at(500, 300) + " sleep 0.3"));
  const auto outlined = [&](const Shot& s) { return s.count(outline, left_band) > 100 && s.count(outline, top_band) > 200; };
  Shot inside;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    pump_for(150ms);
    inside = capture_window(m_window);
    if (outlined(inside)) break;
  }
  EXPECT_TRUE(outlined(inside)) << inside.count(outline, left_band) << " " << inside.count(outline, top_band);
  // Dashed: the band is not one solid line.
  EXPECT_LT(inside.count(outline, {18, 100, 2, 500}), 2 * 500 * 9 / 10);

  // Out again, over the source, and let go there.
  ASSERT_TRUE(xdotool_pumping("mousemove 70 70 sleep 0.2 mousemove 40 40 sleep 0.3 mouseup 1 sleep 0.3"));
  Shot outside;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    pump_for(150ms);
    outside = capture_window(m_window);
    if (outside.count(outline, left_band) + outside.count(outline, top_band) == 0) break;
  }
  EXPECT_EQ(outside.count(outline, left_band) + outside.count(outline, top_band), 0);
  EXPECT_TRUE(start_page_shown(outside));
  EXPECT_TRUE(extraction_folders().empty());
}

TEST_F(ViewerEndToEnd, DroppingSeveralFilesOpensTheOnePackageWrittenInCapitals) {
  std::ofstream(m_files / "a.txt") << "notes";
  std::ofstream(m_files / "c.png") << "not a picture";
  fs::copy_file(m_sample, m_files / "TOUR.ORBELUNE");
  ASSERT_NO_FATAL_FAILURE(start_viewer());

  ASSERT_NO_FATAL_FAILURE(drop({(m_files / "a.txt").string(), (m_files / "TOUR.ORBELUNE").string(),
                                (m_files / "c.png").string()}));
  const Shot tour = wait_for_tour();
  EXPECT_TRUE(tour_shown(tour));
  EXPECT_EQ(extraction_folders().size(), 1u);
}

struct TourClip {
  const char* id;     // the <video> element's, as the page reports it
  const char* what;
  Box box;            // where the page lays it out
};

TEST_F(ViewerEndToEnd, TourVideosInH264AndWebMPlayWithTheirSoundInTheWindow) {
  PageReports reports;
  ASSERT_NE(reports.port(), 0);
  const fs::path package = m_files / "videos.orbelune";
  ASSERT_EQ(std::system((std::string(E2E_PYTHON) + " " + E2E_VIDEO_SCRIPT + " " + E2E_FFMPEG + " '" +
                         package.string() + "' " + std::to_string(reports.port())).c_str()), 0);
  const std::vector<TourClip> clips = {
      {"mp4", "H.264 with AAC in MP4", {40, 180, 480, 360}},
      {"webm", "VP9 with Opus in WebM", {580, 180, 480, 360}},
  };
  ASSERT_NO_FATAL_FAILURE(start_viewer());
  ASSERT_NO_FATAL_FAILURE(drop({package.string()}));

  // Waits until every clip meets `done`, ended, or stopped at a media error, which no waiting mends.
  std::map<std::string, ClipState> states;
  const auto wait_for = [&](const std::function<bool(const ClipState&)>& done) {
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
      states = clip_states(reports.targets());
      if (std::ranges::all_of(clips, [&](const TourClip& clip) {
            const ClipState& state = states[clip.id];
            return state.error != 0 || state.ended || done(state);
          }))
        return;
      std::this_thread::sleep_for(250ms);
    }
  };
  // Muted, they start by themselves, and the window shows their moving pictures: each box
  // changes from one shot to the next.
  wait_for([](const ClipState& state) { return state.furthest > 0.3; });
  const Shot before = capture_window(m_window);
  std::this_thread::sleep_for(600ms);
  const Shot after = capture_window(m_window);
  save_shot(after, "videos.png");
  for (const auto& clip : clips) {
    EXPECT_GT(after.differing(before, clip.box), clip.box.width * clip.box.height / 20) << clip.what << " stands still";
  }

  // A click on the page lets their sound out; then each plays two seconds, decoding its
  // pictures (25 a second) and giving its sound.
  capture("xdotool mousemove " + at(kWidth / 2, 90) + " click 1");
  rest_pointer();
  const auto played = [](const ClipState& state) {
    return state.error == 0 && state.furthest >= 2.0 && state.frames >= 40 && state.loudest > 0.02;
  };
  wait_for(played);
  for (const auto& clip : clips) {
    EXPECT_TRUE(played(states[clip.id])) << clip.what << " did not play with its sound: " << describe(states[clip.id]);
  }
  if (HasFailure()) std::cerr << m_viewer->stderr_text();
}

}  // namespace
}  // namespace orbelune::e2e
