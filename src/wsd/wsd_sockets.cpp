// The finder's sockets, as far as the platforms agree; what differs is in
// wsd_finder_posix.cpp and wsd_finder_win.cpp.
#include "wsd/wsd_sockets.h"

#include "base/socket_io.h"
#include "wsd/wsd_message.h"

namespace zv::wsd {
namespace {

bool Bind(socket_t s, in_addr addr, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = addr;
    local.sin_port = htons(port);
    return ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool SetOption(socket_t s, int name, const void* value, int len) {
    return setsockopt(s, IPPROTO_IP, name, static_cast<const char*>(value), len) == 0;
}

// s made non-blocking, or kNoSocket (s closed) when any step failed.
socket_t Finish(socket_t s, bool bOk) {
    if (bOk && SetNonBlocking(s)) return s;
    CloseSocket(s);
    return kNoSocket;
}

}  // namespace

socket_t OpenProbeSocket(in_addr adapter) {
    socket_t s = OpenUdpSocket();
    if (s == kNoSocket) return s;
    const int ttl = 1;
    return Finish(s, Bind(s, adapter, 0) &&
                         SetOption(s, IP_MULTICAST_IF, &adapter, sizeof adapter) &&
                         SetOption(s, IP_MULTICAST_TTL, &ttl, sizeof ttl));
}

socket_t OpenGroupSocket(in_addr adapter, in_addr group) {
    socket_t s = OpenUdpSocket();
    if (s == kNoSocket) return s;
    SetSocketOption(s, SOL_SOCKET, SO_REUSEADDR, 1);
    ip_mreq join{};
    join.imr_multiaddr = group;
    join.imr_interface = adapter;
    in_addr bindTo{};
    return Finish(s, PrepareGroupSocket(s, group, bindTo) && Bind(s, bindTo, WSD_PORT) &&
                         SetOption(s, IP_ADD_MEMBERSHIP, &join, sizeof join));
}

}  // namespace zv::wsd
