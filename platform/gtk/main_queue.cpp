#include "gtk/main_queue.h"

#include <cstdio>
#include <utility>

#include <glib.h>

namespace orbelune::gtk {
namespace {

// The idle source's closure: keeps the queue alive until the source is gone.
struct DrainClosure {
  std::shared_ptr<MainQueue> queue;
  void (*run)(MainQueue&) noexcept;
};

}  // namespace

void MainQueue::post(Task task) {
  {
    std::scoped_lock lock(m_mutex);
    if (m_closed) return;
    m_tasks.push_back(std::move(task));
    if (m_scheduled) return;
    m_scheduled = true;
  }
  // One idle source per batch keeps the order of posting, which separate sources would not
  // promise across priorities.
  auto* closure = new DrainClosure{shared_from_this(), [](MainQueue& queue) noexcept { queue.drain(); }};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) noexcept -> gboolean {
        auto* self = static_cast<DrainClosure*>(data);
        self->run(*self->queue);
        return G_SOURCE_REMOVE;
      },
      closure, [](gpointer data) noexcept { delete static_cast<DrainClosure*>(data); });
}

void MainQueue::close() {
  std::deque<Task> dropped;
  std::scoped_lock lock(m_mutex);
  m_closed = true;
  dropped.swap(m_tasks);
}

void MainQueue::drain() noexcept {
  for (;;) {
    Task task;
    {
      std::scoped_lock lock(m_mutex);
      if (m_tasks.empty() || m_closed) {
        m_scheduled = false;
        return;
      }
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      std::fputs("[Orbelune Viewer] a main-thread task ended by an exception\n", stderr);
    }
  }
}

}  // namespace orbelune::gtk
