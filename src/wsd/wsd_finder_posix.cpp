// Linux: the group socket is bound to the group's address, so no unicast to port 3702
// reaches it, and IP_MULTICAST_ALL off keeps it to its own membership on the adapter's
// interface (otherwise it would hear the group on every interface some process joined).
#include <fcntl.h>

#include "base/socket_io.h"
#include "wsd/wsd_message.h"
#include "wsd/wsd_sockets.h"

namespace zv::wsd {
namespace {

socket_t NonBlocking(socket_t s) {
    int fl = fcntl(s, F_GETFL, 0);
    if (fl < 0 || fcntl(s, F_SETFL, fl | O_NONBLOCK) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return s;
}

bool Bind(socket_t s, in_addr addr, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = addr;
    local.sin_port = htons(port);
    return ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

}  // namespace

socket_t OpenProbeSocket(in_addr adapter) {
    socket_t s = OpenUdpSocket();
    if (s == kNoSocket) return s;
    const unsigned char ttl = 1;
    if (!Bind(s, adapter, 0) ||
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &adapter, sizeof adapter) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return NonBlocking(s);
}

socket_t OpenGroupSocket(in_addr adapter, in_addr group) {
    socket_t s = OpenUdpSocket();
    if (s == kNoSocket) return s;
    SetSocketOption(s, SOL_SOCKET, SO_REUSEADDR, 1);
    SetSocketOption(s, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    ip_mreq join{};
    join.imr_multiaddr = group;
    join.imr_interface = adapter;
    if (!Bind(s, group, WSD_PORT) ||
        setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return NonBlocking(s);
}

long ReceiveFrom(socket_t s, uint8_t* buf, size_t cap, uint32_t& nFrom) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // MSG_TRUNC: the true length, so a datagram that did not fit is seen as such.
    ssize_t n =
        ::recvfrom(s, buf, cap, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    nFrom = from.sin_addr.s_addr;
    return n;
}

}  // namespace zv::wsd
