// Linux: the group socket is bound to the group's address, so no unicast to port 3702
// reaches it, and IP_MULTICAST_ALL off keeps it to its own membership on the adapter's
// interface (otherwise it would hear the group on every interface some process joined).
#include <fcntl.h>

#include "base/socket_io.h"
#include "wsd/wsd_sockets.h"

namespace zv::wsd {

bool SetNonBlocking(socket_t s) {
    int fl = fcntl(s, F_GETFL, 0);
    return fl >= 0 && fcntl(s, F_SETFL, fl | O_NONBLOCK) == 0;
}

bool PrepareGroupSocket(socket_t s, in_addr group, in_addr& bindTo) {
    SetSocketOption(s, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    bindTo = group;
    return true;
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
