// The orbelune-viewer executable as a user meets it, under a private Xvfb: its window, its
// start page, its standard error lines and its exit codes.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "child_process.h"
#include "x_display.h"

namespace orbelune::gtk_test {
namespace {

using namespace std::chrono_literals;

const std::string kViewer = ORBELUNE_VIEWER_PATH;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class ViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display = new XvfbServer(); }
  static void TearDownTestSuite() {
    delete display;
    display = nullptr;
  }
  void SetUp() override {
    if (!display->running()) GTEST_SKIP() << "Xvfb did not start";
  }

  // The viewer's visible main window, waited for.
  static std::optional<unsigned long> find_window(const ChildProcess& viewer, std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string search =
        "xdotool search --onlyvisible --pid " + std::to_string(viewer.pid()) + " --name '^Orbelune Viewer$' 2>/dev/null";
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string found = capture(search);
      if (!found.empty()) return std::stoul(found);
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }

  static inline XvfbServer* display = nullptr;
};

int number_after(const std::string& text, const std::string& label) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(label + R"(\s*(-?\d+))"))) return -1;
  return std::stoi(match[1]);
}

// Asks the window to close, as a window manager's close button does.
void request_close(unsigned long window) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::optional<int> listening_port(const std::string& stderr_text) {
  std::smatch match;
  static const std::regex line(R"(^\[Orbelune Viewer\] Local HTTP server listening on 127\.0\.0\.1:(\d+)$)",
                               std::regex::multiline);
  if (!std::regex_search(stderr_text, match, line)) return std::nullopt;
  return std::stoi(match[1]);
}

TEST_F(ViewerTest, WindowHasItsTitleSizeMinimumPlacementAndIcon) {
  ChildProcess viewer({kViewer});
  const auto window = find_window(viewer);
  ASSERT_TRUE(window) << viewer.stderr_text();
  const std::string id = std::to_string(*window);

  // The window is visible before its last configure may have arrived, so its size and place are
  // read again until they settle.
  std::string geometry;
  for (const auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(100ms)) {
    geometry = capture("xwininfo -id " + id);
    if (number_after(geometry, "Width:") == 1100 && number_after(geometry, "Height:") == 720 &&
        number_after(geometry, "Absolute upper-left X:") == (kScreenWidth - 1100) / 2 &&
        number_after(geometry, "Absolute upper-left Y:") == (kScreenHeight - 720) / 2)
      break;
  }
  EXPECT_EQ(number_after(geometry, "Width:"), 1100) << geometry;
  EXPECT_EQ(number_after(geometry, "Height:"), 720) << geometry;
  EXPECT_EQ(number_after(geometry, "Absolute upper-left X:"), (kScreenWidth - 1100) / 2) << geometry;
  EXPECT_EQ(number_after(geometry, "Absolute upper-left Y:"), (kScreenHeight - 720) / 2) << geometry;

  const std::string hints = capture("xprop -id " + id + " WM_NAME WM_NORMAL_HINTS _NET_WM_ICON WM_CLASS");
  EXPECT_TRUE(std::regex_search(hints, std::regex(R"(WM_NAME\([A-Z0-9_]+\) = "Orbelune Viewer")"))) << hints;
  EXPECT_NE(hints.find("program specified minimum size: 900 by 600"), std::string::npos) << hints;
  EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;
  EXPECT_NE(hints.find("Icon (16 x 16)"), std::string::npos) << hints;
  EXPECT_NE(hints.find("\"orbelune-viewer\""), std::string::npos) << hints;
}

TEST_F(ViewerTest, ServerListensOnAChosenPortAndClosingTheWindowEndsWithZero) {
  ChildProcess viewer({kViewer});
  const auto window = find_window(viewer);
  ASSERT_TRUE(window) << viewer.stderr_text();
  const auto port = listening_port(viewer.stderr_text());
  ASSERT_TRUE(port) << viewer.stderr_text();
  EXPECT_NE(*port, 0);
  EXPECT_TRUE(accepts_connections(*port));

  request_close(*window);
  EXPECT_EQ(viewer.wait_exit(10s), 0);
}

// Counts pixels of the window's screenshot: the page's dark violet background, and the bright
// violet-to-pink of its open button.
struct PageColours {
  bool background_at_corner = false;
  int accent_pixels = 0;
};

PageColours read_colours(const std::filesystem::path& png) {
  PageColours colours;
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
  if (!shot) return colours;
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const auto at = [&](int x, int y) { return pixels + y * stride + x * channels; };
  const guchar* corner = at(4, 4);
  // #100617 fading to #0a0510, under faint violet glows.
  colours.background_at_corner = corner[0] > 4 && corner[0] < 70 && corner[2] > corner[1] && corner[2] < 90;
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = at(x, y);
      if (p[0] > 110 && p[2] > 110 && p[1] < 110) ++colours.accent_pixels;
    }
  }
  g_object_unref(shot);
  return colours;
}

TEST_F(ViewerTest, StartPageIsRenderedInTheWindow) {
  ChildProcess viewer({kViewer});
  const auto window = find_window(viewer);
  ASSERT_TRUE(window) << viewer.stderr_text();
  const auto png = std::filesystem::temp_directory_path() / ("gtk-test-shot-" + std::to_string(getpid()) + ".png");
  PageColours colours;
  // The page paints shortly after the window maps.
  for (int attempt = 0; attempt < 50 && !(colours.background_at_corner && colours.accent_pixels > 2000); ++attempt) {
    std::this_thread::sleep_for(200ms);
    capture("import -window " + std::to_string(*window) + " " + png.string() + " 2>/dev/null");
    colours = read_colours(png);
  }
  std::filesystem::remove(png);
  EXPECT_TRUE(colours.background_at_corner);
  EXPECT_GT(colours.accent_pixels, 2000);
}

// In a network namespace of its own whose whole port range is one port, held by a listener,
// binding 127.0.0.1 on a port the system chooses fails.
bool enter_network_without_free_port() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const int range = open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY);
  if (range < 0 || write(range, "40000 40000", 11) != 11) return false;
  close(range);
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(40000);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The listener stays open in the viewer, which inherits it.
  return bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(holder, 1) == 0;
}

TEST_F(ViewerTest, WithTheLoopbackAddressUnbindableTheServerFailsAndTheWindowStillOpens) {
  if (capture("unshare -n true 2>&1 && echo ok") != "ok\n") GTEST_SKIP() << "cannot make a network namespace";
  ChildProcess viewer({kViewer}, {}, enter_network_without_free_port);
  const auto window = find_window(viewer);
  EXPECT_TRUE(window) << viewer.stderr_text();
  const std::string errors = viewer.stderr_text();
  EXPECT_NE(errors.find("[Orbelune Viewer] Failed to start local server: "), std::string::npos) << errors;
  EXPECT_FALSE(listening_port(errors)) << errors;
}

// The web view keeps its site data in a folder of its own, named after the application, under
// the user's data and cache folders; a window that is not incognito writes it there.
TEST_F(ViewerTest, TheWebViewKeepsItsDataFolderNamedAfterTheApplication) {
  const auto home = std::filesystem::temp_directory_path() / ("gtk-test-xdg-" + std::to_string(getpid()));
  ASSERT_FALSE(remove_once_released(home));
  std::filesystem::create_directories(home);
  {
    ChildProcess viewer({kViewer}, {}, [&] {
      return setenv("XDG_DATA_HOME", (home / "data").c_str(), 1) == 0 &&
             setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1) == 0;
    });
    const auto window = find_window(viewer);
    ASSERT_TRUE(window) << viewer.stderr_text();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto both_made = [&] {
      return std::filesystem::exists(home / "data" / "orbelune-viewer") &&
             std::filesystem::exists(home / "cache" / "orbelune-viewer");
    };
    while (!both_made() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(std::filesystem::is_directory(home / "data" / "orbelune-viewer"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "cache" / "orbelune-viewer"));
  }
  const auto error = remove_once_released(home);
  EXPECT_FALSE(error) << home << ": " << error.message();
}

// Standard error leads nowhere (a pipe whose reader has gone): the lines are lost, the viewer
// runs all the same and still ends with 0 when its window is closed.
TEST_F(ViewerTest, LinesToAStandardErrorThatLeadsNowhereAreLostWithoutHarm) {
  ChildProcess viewer({kViewer}, {}, [] {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0) return false;
    close(ends[0]);
    close(ends[1]);
    signal(SIGPIPE, SIG_DFL);
    return true;
  });
  const auto window = find_window(viewer);
  ASSERT_TRUE(window) << "exit code " << viewer.wait_exit(1s).value_or(-1);
  request_close(*window);
  EXPECT_EQ(viewer.wait_exit(10s), 0);
}

TEST_F(ViewerTest, WithoutADisplaySetupFailsWith101) {
  ChildProcess viewer({kViewer}, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(viewer.wait_exit(20s), 101);
  EXPECT_NE(viewer.stderr_text().find("\nFailed to setup app: "), std::string::npos) << viewer.stderr_text();
}

}  // namespace
}  // namespace orbelune::gtk_test
