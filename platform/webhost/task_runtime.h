#pragma once
// The asynchronous task runtime: a pool of worker threads on which command tasks run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orbelune::webhost {

using Task = std::move_only_function<void()>;

// Tells whether a task has finished. Dropping it lets the task run on; nobody has to wait.
class TaskHandle {
 public:
  struct State;
  explicit TaskHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  bool finished() const;
  void wait() const;

 private:
  std::shared_ptr<State> m_state;
};

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t worker_count);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues the task; the next free worker runs it. Never blocks on running tasks.
  TaskHandle spawn(Task task);

 private:
  struct Queued {
    Task task;
    std::shared_ptr<TaskHandle::State> state;
  };
  void work() noexcept;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Queued> m_queue;
  bool m_stopping = false;
  std::vector<std::thread> m_workers;
};

// Starts `task` on the host's runtime, which is made on first use and lives as long as the
// process: exit never waits for a command that is still running.
TaskHandle spawn_command_task(Task task);

}  // namespace orbelune::webhost
