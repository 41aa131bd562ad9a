// Files dragged from another application onto the window reach the page as host events, and
// the web view does not open them itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "drag_source.h"
#include "live_host.h"
#include "main_loop.h"

namespace orbelune::gtk_test {
namespace {

using nlohmann::json;

TEST(FileDrop, DraggedFilesBecomePageEventsInPlaceOfTheWebViewsOwnDrop) {
  std::string error;
  auto host = LiveHost::start(error);
  if (!host) GTEST_SKIP() << error;
  host->run(R"JS(
    window.__events = [];
    const { listen } = window.__ORBELUNE__.event;
    for (const name of ["drag-enter", "drag-leave", "drag-drop"]) {
      await listen(name, (event) => window.__events.push({ event: event.event, payload: event.payload }));
    }
  )JS");
  DragSource source({"/tmp/visite un.orbelune", "/tmp/notes.txt"});
  LiveHost::pump_for(std::chrono::milliseconds(300));

  // Into the window, out again, back in, and let go over the page.
  const std::string moves =
      "mousemove 40 40 sleep 0.3 mousedown 1 sleep 0.2 "
      "mousemove 50 50 sleep 0.1 mousemove 70 70 sleep 0.1 mousemove 150 200 sleep 0.1 "
      "mousemove 300 300 sleep 0.2 mousemove 400 400 sleep 0.3 "
      "mousemove 60 60 sleep 0.3 mousemove 40 40 sleep 0.3 "
      "mousemove 300 300 sleep 0.2 mousemove 500 500 sleep 0.3 mouseup 1 sleep 0.3";
  ASSERT_TRUE(xdotool_pumping(moves));
  ASSERT_TRUE(LiveHost::pump_until([&] { return host->run("return window.__events.length >= 4;").text == "true"; }));

  const json paths = {{"paths", {"/tmp/visite un.orbelune", "/tmp/notes.txt"}}};
  EXPECT_EQ(json::parse(host->run("return window.__events;").text),
            (json{{{"event", "drag-enter"}, {"payload", paths}},
                  {{"event", "drag-leave"}, {"payload", nullptr}},
                  {{"event", "drag-enter"}, {"payload", paths}},
                  {{"event", "drag-drop"}, {"payload", paths}}}));
  EXPECT_STREQ(webkit_web_view_get_uri(host->view()), "orbelune://localhost/index.html");
}

}  // namespace
}  // namespace orbelune::gtk_test
