/*
 * Stands in for the window system inside the test's own process: work posted for the main thread
 * is queued under a mutex and runs only when the test calls run_pending or run_until on its own
 * thread. Each dialog records its options and posts the next scripted answer as main-thread work.
 * TestPage writes call messages with increasing ids, hands them to the App, and finds replies and
 * events by parsing the texts sent to its own window and web view. A test sends a call, then pumps
 * the queue until the matching reply shows up or the time runs out.
 */
#include "webhost/test_backend.h"

#include <utility>

namespace orbelune::webhost {

void TestBackend::post_to_main(std::move_only_function<void()> task) {
  {
    // The lock is needed because command tasks on worker threads post here too.
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  // Wakes a run_until that is waiting for new work.
  m_posted.notify_all();
}

std::size_t TestBackend::run_pending() {
  std::deque<std::move_only_function<void()>> tasks;
  {
    std::lock_guard lock(m_mutex);
    // The whole queue is swapped out under the lock and run without it, so a task that posts more
    // work does not block on m_mutex; that work waits for the next round.
    tasks.swap(m_tasks);
  }
  for (auto& task : tasks) task();
  // The count of tasks run in this round only.
  return tasks.size();
}

bool TestBackend::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    run_pending();
    if (done()) return true;
    std::unique_lock lock(m_mutex);
    // The predicate sees work posted between run_pending and taking the lock, so no post is
    // missed; on timeout `done` is asked one last time.
    if (!m_posted.wait_until(lock, deadline, [&] { return !m_tasks.empty(); })) return done();
  }
}

void TestBackend::send_to_page(std::string_view window_label, std::string_view webview_label, std::string text) {
  // Not locked: only the main thread sends.
  sent.push_back({std::string(window_label), std::string(webview_label), std::move(text)});
}

// The next scripted answer; `cancelled` when the script has run out.
template <typename Answer>
static Answer take_front(std::deque<Answer>& answers, Answer cancelled) {
  // With answers left, the front one replaces the default; with none, the default is returned:
  // nullopt for a file dialog, false for a message dialog.
  if (!answers.empty()) {
    cancelled = std::move(answers.front());
    answers.pop_front();
  }
  return cancelled;
}

// The user closes each dialog at once, but like a real one it completes later on the main thread.
void TestBackend::open_file_dialog(std::string_view, OpenDialogOptions options, PathsChosen done) {
  open_requests.push_back(std::move(options));
  // The answer is taken at request time, in request order, though `done` runs only when the queue
  // is pumped.
  post_to_main([done = std::move(done), answer = take_front(open_answers, {})]() mutable { done(std::move(answer)); });
}

void TestBackend::save_file_dialog(std::string_view, SaveDialogOptions options, PathChosen done) {
  save_requests.push_back(std::move(options));
  post_to_main([done = std::move(done), answer = take_front(save_answers, {})]() mutable { done(std::move(answer)); });
}

void TestBackend::message_dialog(std::string_view, MessageDialogOptions options, MessageClosed done) {
  message_requests.push_back(std::move(options));
  post_to_main([done = std::move(done), answer = take_front(message_answers, false)]() mutable { done(answer); });
}

std::expected<void, std::string> TestBackend::open_url(std::string_view url) {
  // Every URL is recorded and succeeds.
  opened_urls.emplace_back(url);
  return {};
}

std::expected<void, std::string> TestBackend::reveal_item_in_dir(std::string_view path) {
  revealed_paths.emplace_back(path);
  return {};
}

std::string TestBackend::window_title(std::string_view window_label) {
  const auto found = titles.find(window_label);
  // An unknown label gives empty text.
  return found == titles.end() ? std::string() : found->second;
}

void TestBackend::set_window_title(std::string_view window_label, std::string_view title) {
  titles.insert_or_assign(std::string(window_label), std::string(title));
}

std::string TestPage::send(std::string_view cmd, const nlohmann::json& args) {
  // Ids run "call-1", "call-2", and so on, per page.
  std::string id = "call-" + std::to_string(m_next_id++);
  const nlohmann::json message{{"id", id}, {"cmd", std::string(cmd)}, {"args", args}};
  m_app.receive_page_message(m_site, message.dump());
  return id;
}

std::vector<nlohmann::ordered_json> TestPage::messages_of_kind(std::string_view kind) const {
  std::vector<nlohmann::ordered_json> found;
  for (const auto& sent : m_backend.sent) {
    // Texts sent to other windows or web views are skipped.
    if (sent.window_label != m_site.window_label || sent.webview_label != m_site.webview_label) continue;
    // Parsing without exceptions: a text that is not JSON gives a value that is not an object and
    // is skipped.
    auto message = nlohmann::ordered_json::parse(sent.text, nullptr, false);
    if (message.is_object() && message.value("kind", "") == kind) found.push_back(std::move(message));
  }
  return found;
}

std::optional<PageReply> TestPage::wait_reply(const std::string& id, std::chrono::milliseconds timeout) {
  std::optional<PageReply> reply;
  const auto arrived = [&] {
    // Every round rescans all texts sent so far.
    for (auto& message : messages_of_kind("reply")) {
      if (message["id"] == id) {
        // `ok` is set only when the reply holds literal true.
        reply = PageReply{message["ok"] == true, std::move(message["value"])};
        return true;
      }
    }
    return false;
  };
  // The result is ignored; whether `reply` was set tells the outcome.
  m_backend.run_until(arrived, timeout);
  return reply;
}

std::optional<PageReply> TestPage::call(std::string_view cmd, const nlohmann::json& args) {
  return wait_reply(send(cmd, args));
}

std::vector<nlohmann::ordered_json> TestPage::events() const { return messages_of_kind("event"); }

}  // namespace orbelune::webhost
