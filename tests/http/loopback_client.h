#pragma once
// A raw test client on 127.0.0.1: sends bytes exactly as written and parses answers by hand, so
// tests can check framing byte by byte. Every wait is bounded.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_http {

using namespace std::chrono_literals;

struct ParsedAnswer {
  int status = 0;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;  // in wire order
  std::string body;  // chunked coding already removed
  bool chunked = false;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

// An answer whose body was counted, not kept.
struct CountedAnswer {
  std::string head;  // up to and with the empty line
  std::uint64_t body_bytes = 0;
};

class LoopbackClient {
 public:
  // Connects to 127.0.0.1:port; `receive_buffer` > 0 shrinks the socket's receive buffer first.
  explicit LoopbackClient(std::uint16_t port, int receive_buffer = 0);
  LoopbackClient(LoopbackClient&& other) noexcept;
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;
  ~LoopbackClient();

  bool connected() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  bool send(std::string_view bytes);
  // Reads one answer; `head_request` says the answer has no body. Nothing on timeout or close.
  std::optional<ParsedAnswer> read_answer(bool head_request = false, std::chrono::milliseconds timeout = 5s);
  // True when the server closes the connection within `timeout` (bytes before that are dropped).
  bool closed_by_server(std::chrono::milliseconds timeout = 5s);
  // True when no byte arrives within `timeout`.
  bool silent_for(std::chrono::milliseconds timeout);
  // Everything until the server closes, raw.
  std::string read_until_close(std::chrono::milliseconds timeout = 5s);
  // The head, and how many bytes follow it until the server closes. The body is not kept, so a
  // test can take in far more than it would want to hold.
  CountedAnswer count_until_close(std::chrono::milliseconds timeout = 5s);
  // Takes at most `most` bytes, head and body alike, and drops them; 0 on close or timeout.
  std::size_t take_some(std::size_t most, std::chrono::milliseconds timeout);

 private:
  // Appends more bytes to the buffer; false on close, error or timeout.
  bool fill(std::chrono::steady_clock::time_point deadline);
  std::optional<std::string> take_line(std::chrono::steady_clock::time_point deadline);
  std::optional<std::string> take_bytes(std::size_t count, std::chrono::steady_clock::time_point deadline);

  int m_fd = -1;
  std::string m_buffer;
};

// "GET /path HTTP/1.1" with a Host header for `port` and the extra lines given.
std::string simple_request(std::string_view method, std::string_view target, std::uint16_t port,
                           std::string_view extra_headers = "", std::string_view version = "HTTP/1.1");

}  // namespace testing_http
