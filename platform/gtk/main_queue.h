#pragma once
// Tasks handed to the GTK main thread from any thread, run in the order of posting.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace orbelune::gtk {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  using Task = std::move_only_function<void()>;

  // Any thread. The task runs soon on the thread that runs the default main context.
  void post(Task task);

  // Main thread. Tasks still queued are dropped, and nothing posted later runs.
  void close();

 private:
  void drain() noexcept;

  std::mutex m_mutex;
  std::deque<Task> m_tasks;
  bool m_scheduled = false;   // one idle source drains the whole queue
  bool m_closed = false;
};

}  // namespace orbelune::gtk
