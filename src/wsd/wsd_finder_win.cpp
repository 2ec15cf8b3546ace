// Windows: a socket bound to the adapter's address sends out of it; the group socket binds
// the wildcard address (Winsock binds no multicast address) and joins on the adapter's
// interface only, which is what Windows delivers group datagrams by.
#include "base/socket_io.h"
#include "wsd/wsd_message.h"
#include "wsd/wsd_sockets.h"

namespace zv::wsd {
namespace {

socket_t NonBlocking(socket_t s) {
    u_long on = 1;
    if (ioctlsocket(s, FIONBIO, &on) != 0) {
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
    const DWORD ttl = 1;
    if (!Bind(s, adapter, 0) ||
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&adapter),
                   sizeof adapter) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl),
                   sizeof ttl) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return NonBlocking(s);
}

socket_t OpenGroupSocket(in_addr adapter, in_addr group) {
    socket_t s = OpenUdpSocket();
    if (s == kNoSocket) return s;
    SetSocketOption(s, SOL_SOCKET, SO_REUSEADDR, 1);
    ip_mreq join{};
    join.imr_multiaddr = group;
    join.imr_interface = adapter;
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    if (!Bind(s, any, WSD_PORT) ||
        setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join),
                   sizeof join) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return NonBlocking(s);
}

long ReceiveFrom(socket_t s, uint8_t* buf, size_t cap, uint32_t& nFrom) {
    sockaddr_in from{};
    int len = sizeof from;
    int n = ::recvfrom(s, reinterpret_cast<char*>(buf), static_cast<int>(cap), 0,
                       reinterpret_cast<sockaddr*>(&from), &len);
    nFrom = from.sin_addr.s_addr;
    // A datagram longer than cap fails with WSAEMSGSIZE and is gone: report it as too long.
    if (n == SOCKET_ERROR)
        return WSAGetLastError() == WSAEMSGSIZE ? static_cast<long>(cap) + 1 : -1;
    return n;
}

}  // namespace zv::wsd
