// Windows: a socket bound to the adapter's address sends out of it; the group socket binds
// the wildcard address (Winsock binds no multicast address) and joins on the adapter's
// interface only, which is what Windows delivers group datagrams by. Bound to the wildcard,
// it also gets unicast sent to port 3702: IP_PKTINFO tells each datagram's destination, and
// what was not sent to the group is taken off and refused.
#include "base/socket_io.h"
// After winsock2.h (socket_compat.h): WSARecvMsg and its control messages.
#include <mswsock.h>

#include <cstring>

#include "wsd/wsd_sockets.h"

namespace zv::wsd {
namespace {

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

bool SetNonBlocking(socket_t s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

bool PrepareGroupSocket(socket_t s, in_addr, in_addr& bindTo) {
    const DWORD on = 1;
    bindTo.s_addr = htonl(INADDR_ANY);
    return setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on) ==
           0;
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
