/*
 * The constructor binds first, then starts the thread. The thread serves requests until shutdown,
 * records a copy of each request and any send error under the mutex, and counts answers. The
 * destructor shuts the server down and then joins the thread.
 */
#pragma once
// A server bound on 127.0.0.1:0 whose answering thread runs a handler given by the test.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/server.h"

namespace testing_http {

class AnsweringServer {
 public:
  using Handler = std::function<http::Response(const http::Request&)>;

  // If binding fails, value() throws std::bad_expected_access. The thread starts in the body,
  // after every member it uses exists.
  explicit AnsweringServer(Handler handler, http::Limits limits = {})
      : m_server(std::move(bind(limits).value())), m_handler(std::move(handler)) {
    m_thread = std::thread([this] { answer_until_end(); });
  }
  ~AnsweringServer() {
    m_server.shutdown_handle().shutdown();
    m_thread.join();
  }

  std::uint16_t port() const { return m_server.port(); }
  int handled() const { return m_handled.load(); }
  // These getters return copies, so callers never hold the lock.
  std::vector<std::string> send_errors() const {
    std::lock_guard lock(m_mutex);
    return m_send_errors;
  }
  std::vector<http::Request> requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }

 private:
  static std::expected<http::Server, std::string> bind(const http::Limits& limits) {
    return http::bind_http_server(http::resolve_socket_address("127.0.0.1:0").value(), limits);
  }

  void answer_until_end() {
    while (auto request = http::receive_request(m_server)) {
      http::Response response = m_handler(*request);
      {
        std::lock_guard lock(m_mutex);
        http::Request copy = *request;
        // The stored copy drops its connection; the original request is moved into send_response.
        copy.connection.reset();
        m_requests.push_back(std::move(copy));
      }
      auto sent = http::send_response(std::move(*request), std::move(response));
      // A request is counted whether or not its answer was sent.
      ++m_handled;
      if (!sent) {
        std::lock_guard lock(m_mutex);
        m_send_errors.push_back(sent.error());
      }
    }
  }

  http::Server m_server;
  Handler m_handler;
  std::atomic<int> m_handled{0};
  // The mutex is mutable so the const getters can lock it.
  mutable std::mutex m_mutex;
  std::vector<std::string> m_send_errors;
  std::vector<http::Request> m_requests;
  std::thread m_thread;
};

// An answer whose body is the request target.
inline http::Response echo_target(const http::Request& request) { return http::bytes_response(request.target); }

}  // namespace testing_http
