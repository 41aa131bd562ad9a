#pragma once
// Who is on the other end of a loopback connection: the user owning the client's socket, asked of
// the kernel's socket diagnostics (NETLINK_SOCK_DIAG). Folder permissions do not keep other users
// of the machine away from a TCP port; this does. The same answer says how much the client's
// socket holds unread, which shows a slow reader's progress.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>

#include "base/unique_fd.h"
#include "http/server.h"

namespace http::detail {

// The client's socket as the kernel describes it.
struct PeerSocket {
  uid_t owner = 0;
  std::uint32_t unread = 0;  // bytes received and not read yet
};

class PeerOwnerLookup {
 public:
  static std::expected<PeerOwnerLookup, std::string> open();

  // The socket bound at `peer` and connected to `local`, both IPv4 TCP endpoints of this machine.
  // An error when the kernel knows no such socket (the client is gone already) or cannot be asked.
  std::expected<PeerSocket, std::string> find(const SocketAddress& peer, const SocketAddress& local);

 private:
  explicit PeerOwnerLookup(orbelune::base::UniqueFd socket) : m_socket(std::move(socket)) {}

  orbelune::base::UniqueFd m_socket;
  std::uint32_t m_sequence = 0;
};

}  // namespace http::detail
