#include "peer_owner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "base/os_error.h"

namespace http::detail {

std::expected<PeerOwnerLookup, std::string> PeerOwnerLookup::open() {
  orbelune::base::UniqueFd socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!socket.valid()) return std::unexpected("socket diagnostics: " + orbelune::base::system_message(errno));
  return PeerOwnerLookup(std::move(socket));
}

namespace {

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

// One exact lookup, not a dump: the kernel finds the socket by its four address parts.
DiagRequest lookup_request(const SocketAddress& peer, const SocketAddress& local, std::uint32_t sequence) {
  DiagRequest request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.header.nlmsg_seq = sequence;
  request.body.sdiag_family = AF_INET;
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = ~0u;
  request.body.id.idiag_sport = htons(peer.port);
  request.body.id.idiag_dport = htons(local.port);
  request.body.id.idiag_src[0] = htonl(peer.ipv4);
  request.body.id.idiag_dst[0] = htonl(local.ipv4);
  request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return request;
}

// The kernel describes the socket in its own family: a client on an IPv6 socket that reached the
// IPv4 listener through "::ffff:127.0.0.1" comes with its addresses in that v4-mapped form.
bool same_address(std::uint8_t family, const __be32 (&found)[4], __be32 asked) {
  if (family == AF_INET) return found[0] == asked;
  if (family == AF_INET6) return found[0] == 0 && found[1] == 0 && found[2] == htonl(0xffff) && found[3] == asked;
  return false;
}

bool same_connection(const inet_diag_msg& found, const inet_diag_sockid& asked) {
  return found.id.idiag_sport == asked.idiag_sport && found.id.idiag_dport == asked.idiag_dport &&
         same_address(found.idiag_family, found.id.idiag_src, asked.idiag_src[0]) &&
         same_address(found.idiag_family, found.id.idiag_dst, asked.idiag_dst[0]);
}

}  // namespace

std::expected<PeerSocket, std::string> PeerOwnerLookup::find(const SocketAddress& peer, const SocketAddress& local) {
  const std::uint32_t sequence = ++m_sequence;
  const DiagRequest request = lookup_request(peer, local, sequence);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent;
  do {
    sent = ::sendto(m_socket.get(), &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                    sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return std::unexpected("socket diagnostics: " + orbelune::base::system_message(errno));

  alignas(nlmsghdr) std::array<char, 8192> reply;
  for (;;) {
    const ssize_t got = ::recv(m_socket.get(), reply.data(), reply.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("socket diagnostics: " + orbelune::base::system_message(errno));
    auto remaining = static_cast<unsigned>(got);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(reply.data()); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
      // An answer to an earlier question whose reply was never read is no answer to this one.
      if (message->nlmsg_seq != sequence) continue;
      if (message->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
        return std::unexpected("socket diagnostics: " + orbelune::base::system_message(-error->error));
      }
      if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY) continue;
      if (message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return std::unexpected("socket diagnostics: short reply");
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
      // Without a connected socket of that address the kernel may answer with a listener.
      if (!same_connection(*found, request.body.id)) return std::unexpected("socket diagnostics: no such connection");
      return PeerSocket{static_cast<uid_t>(found->idiag_uid), found->idiag_rqueue};
    }
  }
}

}  // namespace http::detail
