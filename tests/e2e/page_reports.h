#pragma once
// A tiny HTTP listener on 127.0.0.1 that a test page sends its state to: the page runs on the
// viewer's own server and may call no host command, but it may fetch another local address.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbelune::e2e {

class PageReports {
 public:
  // Listens on a port the system picks; `port()` is 0 when that failed.
  PageReports();
  ~PageReports();
  PageReports(const PageReports&) = delete;
  PageReports& operator=(const PageReports&) = delete;

  int port() const { return m_port; }
  // The request targets received so far ("/name?key=value&..."), oldest first.
  std::vector<std::string> targets() const;

 private:
  void serve();

  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_targets;
  std::thread m_thread;
};

}  // namespace orbelune::e2e
