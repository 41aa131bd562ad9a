/*
 * Starts a program in a forked child whose stdin and stdout go to /dev/null and whose stderr goes
 * to a temp file of its own, then reaps it. wait_exit polls waitpid with WNOHANG and caches the
 * code in m_exit. The destructor uses that cache to skip a child already reaped; otherwise it
 * sends SIGTERM, then SIGKILL after 5 s, and deletes the stderr file.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace orbelune::gtk_test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& unset,
                           const std::function<bool()>& prepare) {
  static int counter = 0;
  // The pid plus a counter keeps names apart, e.g. the second child of pid 4242 writes
  // gtk-test-4242-2.err.
  m_stderr = std::filesystem::temp_directory_path() /
             ("gtk-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".err");
  m_pid = fork();
  // The parent returns here; only the child goes on.
  if (m_pid != 0) return;
  const int err = open(m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  for (const auto& name : unset) unsetenv(name.c_str());
  if (prepare && !prepare()) _exit(126);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // execvp returns only on failure, hence 127; 126 means prepare refused.
  execvp(args[0], args.data());
  _exit(127);
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0 && !m_exit) {
    kill(m_pid, SIGTERM);
    if (!wait_exit(std::chrono::seconds(5))) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(m_stderr, ignored);
}

std::string ChildProcess::stderr_text() const {
  std::ifstream in(m_stderr);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (m_exit || m_pid <= 0) return m_exit;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // A child killed by SIGTERM (15) gives 128 + 15 = 143.
      m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return m_exit;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::error_code remove_once_released(const std::filesystem::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code error;
  // The comma operator runs remove_all on every pass; the loop goes on while it fails and time
  // remains.
  while (std::filesystem::remove_all(folder, error), error && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return error;
}

}  // namespace orbelune::gtk_test
