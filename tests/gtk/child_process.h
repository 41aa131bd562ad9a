#pragma once
// A program started by a test, its standard error kept in a file, stopped when the test ends.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include <sys/types.h>

namespace orbelune::gtk_test {

class ChildProcess {
 public:
  // `unset`: environment variables the child must not see. `prepare` runs in the child before
  // the program starts; false ends the child with 126.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {},
               const std::function<bool()>& prepare = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  std::string stderr_text() const;

  // The exit code once the child has ended (128 + signal when killed); nothing on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);

 private:
  pid_t m_pid = -1;
  std::optional<int> m_exit;
  std::filesystem::path m_stderr;
};

// Removes a folder that a viewer's web view wrote to. The web view's helper processes outlive
// the viewer by a moment and may still add files meanwhile, so removal is tried again for a
// while; the last failure, if any, is returned.
std::error_code remove_once_released(const std::filesystem::path& folder);

// Standard output of a shell command.
std::string capture(const std::string& command);

}  // namespace orbelune::gtk_test
