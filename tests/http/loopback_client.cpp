// A test client over plain POSIX sockets, with every wait bounded by poll.
#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace testing_http {

// Each byte goes through unsigned char so std::tolower never receives a negative value for bytes
// above 127.
static std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Compares names case-insensitively and returns the first match in arrival order; nullopt when no
// field has the name.
std::optional<std::string> ParsedAnswer::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

// Names come in the order they arrived, with duplicates kept, so tests can check header order
// exactly.
std::vector<std::string> ParsedAnswer::header_names() const {
  std::vector<std::string> names;
  for (const auto& entry : headers) names.push_back(entry.first);
  return names;
}

// When socket or connect fails, m_fd is left at -1 and every later call fails. The receive buffer
// size, when positive, is set before connect.
LoopbackClient::LoopbackClient(std::uint16_t port, int receive_buffer) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return;
  if (receive_buffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

// The moved-from client gets -1, so its destructor closes nothing and the socket is closed only
// once.
LoopbackClient::LoopbackClient(LoopbackClient&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_buffer(std::move(other.m_buffer)) {}

LoopbackClient::~LoopbackClient() {
  if (m_fd >= 0) ::close(m_fd);
}

// Loops until every byte is written, retrying on EINTR. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of SIGPIPE.
bool LoopbackClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool LoopbackClient::fill(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd entry{m_fd, POLLIN, 0};
  // Time left is clamped at zero, so a deadline already past makes poll return at once instead of
  // blocking forever.
  if (::poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
  char chunk[65536];
  const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
  // A return of zero means the peer closed; it fails the same way as a timeout or an error.
  if (got <= 0) return false;
  m_buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// Returns the line without its CRLF; bytes after it stay buffered for the next call.
std::optional<std::string> LoopbackClient::take_line(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (const auto end = m_buffer.find("\r\n"); end != std::string::npos) {
      std::string line = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 2);
      return line;
    }
    if (!fill(deadline)) return std::nullopt;
  }
}

std::optional<std::string> LoopbackClient::take_bytes(std::size_t count, std::chrono::steady_clock::time_point deadline) {
  while (m_buffer.size() < count) {
    if (!fill(deadline)) return std::nullopt;
  }
  std::string bytes = m_buffer.substr(0, count);
  m_buffer.erase(0, count);
  return bytes;
}

// The whole text must be a number; empty text, a sign, or a trailing character such as a chunk
// extension all give nullopt.
static std::optional<std::size_t> parse_number(std::string_view text, int base) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// For "HTTP/1.1 404 Not Found", characters 9 to 11 give 404 and the reason starts at 13, giving
// "Not Found"; an unreadable status becomes 0.
std::optional<ParsedAnswer> LoopbackClient::read_answer(bool head_request, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ParsedAnswer answer;
  auto status_line = take_line(deadline);
  if (!status_line || status_line->size() < 12) return std::nullopt;
  answer.status = static_cast<int>(parse_number(std::string_view(*status_line).substr(9, 3), 10).value_or(0));
  answer.reason = status_line->substr(13);
  for (;;) {
    auto line = take_line(deadline);
    if (!line) return std::nullopt;
    if (line->empty()) break;
    // Fields must use exactly ": " as separator; any other line fails the whole answer.
    const auto colon = line->find(": ");
    if (colon == std::string::npos) return std::nullopt;
    answer.headers.emplace_back(line->substr(0, colon), line->substr(colon + 2));
  }
  answer.chunked = answer.header("Transfer-Encoding") == "chunked";
  // HEAD answers, 1xx such as 100 Continue, 204 and 304 end at the blank line, so an interim
  // answer returns without waiting for more.
  const bool bodiless = head_request || answer.status < 200 || answer.status == 204 || answer.status == 304;
  if (bodiless) return answer;
  if (answer.chunked) {
    for (;;) {
      auto size_line = take_line(deadline);
      const auto size = size_line ? parse_number(*size_line, 16) : std::nullopt;
      if (!size) return std::nullopt;
      // For "3\r\nabc\r\n", size is 3, five bytes "abc\r\n" are taken and three kept; the zero
      // chunk takes only its CRLF, so trailers are not read.
      auto data = take_bytes(*size + 2, deadline);
      if (!data) return std::nullopt;
      if (*size == 0) break;
      answer.body.append(*data, 0, *size);
    }
    return answer;
  }
  // A missing Content-Length looks up the empty string, which fails to parse, so the answer is
  // rejected.
  const auto length = parse_number(answer.header("Content-Length").value_or(""), 10);
  if (!length) return std::nullopt;
  auto body = take_bytes(*length, deadline);
  if (!body) return std::nullopt;
  answer.body = std::move(*body);
  return answer;
}

// Data that arrives is read and thrown away, never buffered; only end of stream or an error counts
// as closed, and silence until the deadline returns false.
bool LoopbackClient::closed_by_server(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{m_fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0) return true;
  }
}

// Bytes already buffered count as not silent, without polling.
bool LoopbackClient::silent_for(std::chrono::milliseconds timeout) {
  if (!m_buffer.empty()) return false;
  pollfd entry{m_fd, POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(timeout.count())) == 0;
}

// Reads until end of stream, an error or the deadline, then returns everything buffered and leaves
// the buffer empty.
std::string LoopbackClient::read_until_close(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (fill(deadline)) {
  }
  return std::exchange(m_buffer, {});
}

// Keeps the head with its blank line but only counts body bytes, so large bodies cost no memory;
// if the head never completes, the default answer is returned.
CountedAnswer LoopbackClient::count_until_close(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  CountedAnswer answer;
  std::size_t head_end;
  while ((head_end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!fill(deadline)) return answer;
  }
  answer.head = m_buffer.substr(0, head_end + 4);
  answer.body_bytes = m_buffer.size() - answer.head.size();
  m_buffer.clear();
  while (fill(deadline)) {
    answer.body_bytes += m_buffer.size();
    m_buffer.clear();
  }
  return answer;
}

// Discards at most `most` bytes: from the buffer if it holds any, otherwise from one recv. Returns
// the count, or 0 on timeout or close.
std::size_t LoopbackClient::take_some(std::size_t most, std::chrono::milliseconds timeout) {
  if (m_buffer.empty()) {
    pollfd entry{m_fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return 0;
    std::string chunk(most, '\0');
    const ssize_t got = ::recv(m_fd, chunk.data(), most, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  const std::size_t taken = std::min(most, m_buffer.size());
  m_buffer.erase(0, taken);
  return taken;
}

std::string simple_request(std::string_view method, std::string_view target, std::uint16_t port,
                           std::string_view extra_headers, std::string_view version) {
  std::string request;
  request.append(method).append(" ").append(target).append(" ").append(version).append("\r\n");
  request.append("Host: 127.0.0.1:").append(std::to_string(port)).append("\r\n");
  request.append(extra_headers);
  request.append("\r\n");
  return request;
}

}  // namespace testing_http
