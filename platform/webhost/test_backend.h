#pragma once
// A window backend without a window: one page per web view with a given origin, calls in,
// replies and events out, and scripted dialogs. For tests and the test tool.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "webhost/app.h"
#include "webhost/window_backend.h"

namespace orbelune::webhost {

struct SentText {
  std::string window_label;
  std::string webview_label;
  std::string text;
};

class TestBackend final : public WindowBackend {
 public:
  // Main-thread work posted so far runs only inside run_pending / run_until, on the caller.
  void post_to_main(std::move_only_function<void()> task) override;
  std::size_t run_pending();
  // Runs posted work as it comes until `done` holds; false when the time ran out first.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  void send_to_page(std::string_view window_label, std::string_view webview_label, std::string text) override;
  void open_file_dialog(std::string_view window_label, OpenDialogOptions options, PathsChosen done) override;
  void save_file_dialog(std::string_view window_label, SaveDialogOptions options, PathChosen done) override;
  void message_dialog(std::string_view window_label, MessageDialogOptions options, MessageClosed done) override;
  std::expected<void, std::string> open_url(std::string_view url) override;
  std::expected<void, std::string> reveal_item_in_dir(std::string_view path) override;
  std::string window_title(std::string_view window_label) override;
  void set_window_title(std::string_view window_label, std::string_view title) override;

  // What the pages were sent, in order (main thread).
  std::vector<SentText> sent;

  // Scripted answers, taken in order; with none left a dialog is cancelled.
  std::deque<std::optional<std::vector<std::string>>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::deque<bool> message_answers;
  // What was asked of the desktop.
  std::vector<OpenDialogOptions> open_requests;
  std::vector<SaveDialogOptions> save_requests;
  std::vector<MessageDialogOptions> message_requests;
  std::vector<std::string> opened_urls;
  std::vector<std::string> revealed_paths;
  std::map<std::string, std::string, std::less<>> titles;

 private:
  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::move_only_function<void()>> m_tasks;
};

// What a page received: a reply to one of its calls.
struct PageReply {
  bool ok = false;
  nlohmann::ordered_json value;   // in the order the host wrote it
};

// A page of one origin in one window's web view, talking to the App through a TestBackend.
class TestPage {
 public:
  TestPage(App& app, TestBackend& backend, PageSite site) : m_app(app), m_backend(backend), m_site(std::move(site)) {}

  // Sends a call as the bridge script would and gives its id.
  std::string send(std::string_view cmd, const nlohmann::json& args);
  // Runs the main thread until the reply to `id` came; nothing on timeout.
  std::optional<PageReply> wait_reply(const std::string& id,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // send, then wait_reply.
  std::optional<PageReply> call(std::string_view cmd, const nlohmann::json& args = nlohmann::json::object());

  // The events this page received so far: {"kind":"event","event","listener","payload"}.
  std::vector<nlohmann::ordered_json> events() const;

  const PageSite& site() const { return m_site; }

 private:
  std::vector<nlohmann::ordered_json> messages_of_kind(std::string_view kind) const;

  App& m_app;
  TestBackend& m_backend;
  PageSite m_site;
  int m_next_id = 1;
};

}  // namespace orbelune::webhost
