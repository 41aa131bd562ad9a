#include "webhost/task_runtime.h"

#include <algorithm>
#include <cstdio>

namespace orbelune::webhost {

struct TaskHandle::State {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
};

bool TaskHandle::finished() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->done;
}

void TaskHandle::wait() const {
  std::unique_lock lock(m_state->mutex);
  m_state->done_signal.wait(lock, [&] { return m_state->done; });
}

TaskRuntime::TaskRuntime(std::size_t worker_count) {
  m_workers.reserve(worker_count);
  for (std::size_t i = 0; i < worker_count; ++i) m_workers.emplace_back([this] { work(); });
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (auto& worker : m_workers) worker.join();
}

TaskHandle TaskRuntime::spawn(Task task) {
  auto state = std::make_shared<TaskHandle::State>();
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back({std::move(task), state});
  }
  m_wake.notify_one();
  return TaskHandle(std::move(state));
}

void TaskRuntime::work() noexcept {
  for (;;) {
    Queued next;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
      if (m_queue.empty()) return;
      next = std::move(m_queue.front());
      m_queue.pop_front();
    }
    try {
      next.task();
    } catch (...) {
      // A task's own answer path rejects its call when it unwinds; the worker stays alive.
      std::fputs("[Orbelune Viewer] a command task ended by an exception\n", stderr);
    }
    next.task = nullptr;  // release what the task holds (its call's responder) before signalling
    {
      std::lock_guard lock(next.state->mutex);
      next.state->done = true;
    }
    next.state->done_signal.notify_all();
  }
}

TaskHandle spawn_command_task(Task task) {
  // Deliberately never destroyed, so that process exit does not join busy workers. Several
  // workers let open commands run side by side.
  static TaskRuntime* const runtime = new TaskRuntime(std::max(4u, std::thread::hardware_concurrency()));
  return runtime->spawn(std::move(task));
}

}  // namespace orbelune::webhost
