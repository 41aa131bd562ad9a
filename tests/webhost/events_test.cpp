// Event delivery: listeners from pages, the window's drag events, emit and unlisten.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace orbelune::webhost::testing {
namespace {

// Sends the listen call and returns the listener id from the reply's value; with no reply it
// records a failure and returns 0, so later comparisons fail instead of reading an empty optional.
std::uint64_t listen(TestPage& page, const char* event) {
  const auto reply = page.call("plugin:event|listen", {{"event", event}});
  EXPECT_TRUE(reply && reply->ok);
  return reply ? reply->value.get<std::uint64_t>() : 0;
}

// Event messages as {event, listener, payload} texts, for one comparison per test.
std::vector<std::string> received(const TestPage& page) {
  std::vector<std::string> texts;
  // dump gives compact JSON text, so one vector comparison checks the order and the content of
  // every delivered event.
  for (const auto& event : page.events()) texts.push_back(event.dump());
  return texts;
}

// Each drag call is queued and delivered only by run_pending; the expected texts keep the call
// order, each carrying the id its own listen call returned, and drag-leave has a null payload.
TEST(Events, DragEventsReachTheListenersOfTheirWindow) {
  Host host;
  auto page = host.page(kStartPage);
  const auto drop = listen(page, "drag-drop");
  const auto enter = listen(page, "drag-enter");
  const auto leave = listen(page, "drag-leave");

  host.app.drag_enter("main", {"/home/u/a.orbelune"});
  host.app.drag_leave("main");
  // The quote inside the second path must come back escaped as \" in the payload text.
  host.app.drag_drop("main", {"/home/u/notes.txt", "/home/u/Tour \"1\".ORBELUNE"});
  host.app.drag_drop("other", {"/elsewhere"});   // another window: not this page's event
  host.backend->run_pending();

  const std::string head = R"({"kind":"event","event":")";
  EXPECT_EQ(received(page),
            (std::vector<std::string>{
                head + R"(drag-enter","listener":)" + std::to_string(enter) + R"(,"payload":{"paths":["/home/u/a.orbelune"]}})",
                head + R"(drag-leave","listener":)" + std::to_string(leave) + R"(,"payload":null})",
                head + R"(drag-drop","listener":)" + std::to_string(drop) +
                    R"(,"payload":{"paths":["/home/u/notes.txt","/home/u/Tour \"1\".ORBELUNE"]}})",
            }));
}

// send does not wait for the reply, so the drag event is raised while the listen reply is still
// queued; the two sent messages must come out reply first, then event.
TEST(Events, ReplyToListenComesBeforeTheFirstEvent) {
  Host host;
  auto page = host.page(kStartPage);
  const auto id = page.send("plugin:event|listen", {{"event", "drag-drop"}});
  host.app.drag_drop("main", {"/a.orbelune"});   // before the main loop ran the reply out
  host.backend->run_pending();
  ASSERT_EQ(host.backend->sent.size(), 2u);
  EXPECT_NE(host.backend->sent[0].text.find(R"("kind":"reply","id":")" + id), std::string::npos);
  EXPECT_NE(host.backend->sent[1].text.find(R"("kind":"event")"), std::string::npos);
}

TEST(Events, UnlistenStopsDelivery) {
  Host host;
  auto page = host.page(kStartPage);
  const auto id = listen(page, "drag-drop");
  // unlisten needs both the event name and the listener id from listen.
  const auto reply = page.call("plugin:event|unlisten", {{"event", "drag-drop"}, {"eventId", id}});
  ASSERT_TRUE(reply && reply->ok);
  host.app.drag_drop("main", {"/a.orbelune"});
  host.backend->run_pending();
  EXPECT_TRUE(page.events().empty());
}

TEST(Events, UnlistenOnlyRemovesTheCallersOwnListener) {
  Host host;
  auto main_page = host.page(kStartPage);
  const auto id = listen(main_page, "drag-drop");
  // The same id from another web view removes nothing.
  TestPage other(host.app, *host.backend, PageSite{kStartPage, "main", "second-view"});
  ASSERT_TRUE(other.call("plugin:event|unlisten", {{"event", "drag-drop"}, {"eventId", id}}));
  host.app.drag_drop("main", {"/a"});
  host.backend->run_pending();
  // The listener from the main web view survived, so the drop still reaches it once.
  EXPECT_EQ(main_page.events().size(), 1u);
}

// The page's own emit is answered and its event arrives with payload {"n":1}; after forget_page
// the application's emit of 2 reaches nothing, so only one event is seen.
TEST(Events, PageEmitReachesEveryListenerAndForgottenPagesGetNothing) {
  Host host;
  auto page = host.page(kStartPage);
  const auto id = listen(page, "tour:ready");
  ASSERT_TRUE(page.call("plugin:event|emit", {{"event", "tour:ready"}, {"payload", {{"n", 1}}}}));
  host.app.forget_page("main", "main");
  host.app.emit("tour:ready", 2);
  host.backend->run_pending();
  EXPECT_EQ(received(page), (std::vector<std::string>{R"({"kind":"event","event":"tour:ready","listener":)" +
                                                      std::to_string(id) + R"(,"payload":{"n":1}})"}));
}

}  // namespace
}  // namespace orbelune::webhost::testing
