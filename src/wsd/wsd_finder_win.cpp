// Windows: a socket bound to the adapter's address sends out of it; the group socket binds
// the wildcard address (Winsock binds no multicast address) and joins on the adapter's
// interface only, which is what Windows delivers group datagrams by. Bound to the wildcard,
// it also gets unicast sent to port 3702: IP_PKTINFO tells each datagram's destination, and
// what was not sent to the group is taken off and refused.
#include "base/socket_io.h"
// After winsock2.h (socket_compat.h): WSARecvMsg and its control messages.
#include <mswsock.h>

#include <cstring>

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

int SetPacketInfo(socket_t s) {
    const DWORD on = 1;
    return setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on);
}

// WSARecvMsg is an extension function, reached through any socket of the provider.
LPFN_WSARECVMSG RecvMsgOf(socket_t s) {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG fn = nullptr;
    DWORD n = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &fn, sizeof fn, &n, nullptr,
                 nullptr) != 0)
        return nullptr;
    return fn;
}

// False when the datagram's IP_PKTINFO names a destination that is no group address.
bool SentToAGroup(WSAMSG& msg) {
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&msg); c; c = WSA_CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        IN_PKTINFO info;
        std::memcpy(&info, WSA_CMSG_DATA(c), sizeof info);
        return IN_MULTICAST(ntohl(info.ipi_addr.s_addr));
    }
    return true;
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
    if (!Bind(s, any, WSD_PORT) || SetPacketInfo(s) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join),
                   sizeof join) != 0) {
        CloseSocket(s);
        return kNoSocket;
    }
    return NonBlocking(s);
}

long ReceiveFrom(socket_t s, uint8_t* buf, size_t cap, uint32_t& nFrom) {
    static const LPFN_WSARECVMSG recvMsg = RecvMsgOf(s);
    sockaddr_in from{};
    WSABUF data{static_cast<ULONG>(cap), reinterpret_cast<char*>(buf)};
    alignas(WSACMSGHDR) char ctl[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    WSAMSG msg{};
    msg.name = reinterpret_cast<sockaddr*>(&from);
    msg.namelen = sizeof from;
    msg.lpBuffers = &data;
    msg.dwBufferCount = 1;
    msg.Control = {sizeof ctl, ctl};
    DWORD n = 0;
    int r = 0;
    if (recvMsg) {
        r = recvMsg(s, &msg, &n, nullptr, nullptr);
    } else {
        int len = sizeof from;
        r = ::recvfrom(s, data.buf, static_cast<int>(cap), 0, msg.name, &len);
        n = r == SOCKET_ERROR ? 0 : static_cast<DWORD>(r);
        msg.Control.len = 0;
    }
    nFrom = from.sin_addr.s_addr;
    // A datagram longer than cap is gone: report it as too long.
    if (r == SOCKET_ERROR)
        return WSAGetLastError() == WSAEMSGSIZE ? static_cast<long>(cap) + 1 : -1;
    if (msg.dwFlags & MSG_TRUNC) return static_cast<long>(cap) + 1;
    // Unicast to 3702 on the group socket: no announcement, refused as an empty datagram.
    if (!SentToAGroup(msg)) return 0;
    return static_cast<long>(n);
}

}  // namespace zv::wsd
