#pragma once
// An HTTP/1.1 server on a loopback listener. The caller takes the parsed requests one at a time with
// `receive_request` and answers each with `send_response`, both on one thread: that thread runs the
// server's event loop inside `receive_request`, accepting and reading every connection meanwhile.
//
// By itself the server puts "Server" and "Date" ahead of every answer's headers and the body's
// framing behind them, keeps connections alive by the usual rules, and answers on its own, without
// handing the request over: 400 for a request it cannot parse, 505 for an HTTP version other than
// 1.0 and 1.1, 417 for an "Expect" other than "100-continue", 413 for a body above the limit, 431
// for a header, a chunk line or a trailer above the header limit or for too many header fields, and
// 400 for a transfer coding that does not end in "chunked". Bodies are read and dropped, trailer
// fields too: a connection holds at most about its read buffer and one request's header fields.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace http {

namespace detail {
class ServerCore;
}

// An IPv4 socket address, both parts in host byte order.
struct SocketAddress {
  std::uint32_t ipv4 = 0;
  std::uint16_t port = 0;
};

// Parses "a.b.c.d:port" without any name lookup; gives the one address it names.
std::expected<std::vector<SocketAddress>, std::string> resolve_socket_address(std::string_view text);

struct Limits {
  // From the request line through the blank line; also each chunk line and the trailer.
  std::size_t header_bytes = 16 * 1024;
  std::size_t header_fields = 100;
  std::size_t body_bytes = 1024 * 1024;
  // Closing connections included. Above this, one that is closing anyway is closed for the new
  // one, else the one idle longest; with neither, the new one.
  std::size_t connections = 512;
  // To read a request's header, idle time included, and again for its body once the header is in;
  // bytes that keep coming do not move either deadline. Neither runs while the thread is away
  // writing an answer.
  std::chrono::milliseconds read_timeout{30'000};
  // An answer is cut when the client takes nothing for this long, as seen in both sockets' queues.
  std::chrono::milliseconds write_timeout{10'000};
  int listen_backlog = 4096;
  // Connections from another user's socket are closed unanswered; the uid is asked of the kernel.
  bool own_user_only = true;
};

// Lets another thread close the listener of a server it does not own.
class ShutdownHandle {
 public:
  explicit ShutdownHandle(std::weak_ptr<detail::ServerCore> core) : m_core(std::move(core)) {}
  // Closes the listener; `receive_request` then reports the end. Does nothing once the server is gone.
  void shutdown() const;

 private:
  std::weak_ptr<detail::ServerCore> m_core;
};

class Server {
 public:
  explicit Server(std::shared_ptr<detail::ServerCore> core) : m_core(std::move(core)) {}
  Server(Server&&) noexcept = default;
  Server& operator=(Server&&) noexcept = default;
  // Closes the listener and every connection and stops the server's threads. Every request it
  // handed over must have been answered or dropped before.
  ~Server();

  std::uint16_t port() const;
  ShutdownHandle shutdown_handle() const;
  // Blocks until the next complete request; nothing once the listener can accept no more.
  std::optional<Request> receive_request();

 private:
  std::shared_ptr<detail::ServerCore> m_core;
};

// Listens on the first address that can be bound; the error text of the last failure otherwise.
std::expected<Server, std::string> bind_http_server(const std::vector<SocketAddress>& addresses,
                                                    const Limits& limits = {});

std::uint16_t server_port(const Server& server);

std::optional<Request> receive_request(Server& server);

// Writes the whole answer on the calling thread, which must be the one that received the request,
// consumes the request, and lets its connection read the next request (or closes it). Gives an
// error when the client went away, took nothing for the write timeout, or a file body ended before
// its size; that connection is then closed, so an incomplete answer never looks complete. File
// bodies go out with sendfile(2), which leaves SIGPIPE blocked on the calling thread.
std::expected<void, std::string> send_response(Request&& request, Response&& response);

}  // namespace http
