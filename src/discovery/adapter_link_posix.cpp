// Linux: IP_PKTINFO names the outgoing interface and source of each send, and reports the
// arrival interface and destination of each datagram received.
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>

#include "base/packet_info_posix.h"
#include "discovery/adapter_link.h"

namespace {

uint32_t AddrOf(const sockaddr* sa) {
    return sa ? reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr : 0xFFFFFFFFu;
}

// The interface that carries addr: the one with that address, else a loopback one whose
// subnet holds it (every address of loopback's subnet is local, 127.0.0.2 as well).
const ifaddrs* CarrierOf(const ifaddrs* all, in_addr addr) {
    const ifaddrs* loop = nullptr;
    for (const ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (AddrOf(i->ifa_addr) == addr.s_addr) return i;
        uint32_t mask = AddrOf(i->ifa_netmask);
        if (!loop && (i->ifa_flags & IFF_LOOPBACK) &&
            (AddrOf(i->ifa_addr) & mask) == (addr.s_addr & mask))
            loop = i;
    }
    return loop;
}

}  // namespace

void FindAdapterLink(in_addr addr, AdapterLink& link) {
    link = AdapterLink{};
    link.addr = addr;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return;
    const ifaddrs* i = CarrierOf(all, addr);
    if (i) {
        link.nIfIndex = if_nametoindex(i->ifa_name);
        link.bcast.s_addr = addr.s_addr | ~AddrOf(i->ifa_netmask);
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
            link.bcast.s_addr = AddrOf(i->ifa_broadaddr);
    }
    freeifaddrs(all);
}

int BindAdapterSocket(zv::socket_t s, const AdapterLink& link, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr = link.addr;
    if (link.nIfIndex != 0) {
        int on = 1;
        if (setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) return -1;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    return ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 ? 0 : -1;
}

int SendOnAdapter(zv::socket_t s, const AdapterLink& link, const uint8_t* data, size_t len,
                  const sockaddr_in& to) {
    iovec iov{const_cast<uint8_t*>(data), len};
    msghdr h{};
    h.msg_name = const_cast<sockaddr_in*>(&to);
    h.msg_namelen = sizeof to;
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    alignas(cmsghdr) uint8_t ctl[zv::kPacketInfoSpace];
    if (link.nIfIndex != 0) zv::AttachPacketInfo(h, ctl, link.nIfIndex, link.addr);
    return static_cast<int>(::sendmsg(s, &h, MSG_NOSIGNAL));
}

namespace {

// Whether a datagram with this arrival record (zero: none) came for the adapter.
bool ArrivedFor(const AdapterLink& link, const in_pktinfo& info) {
    if (link.nIfIndex == 0) return true;  // bound to the address itself: the system chose
    uint32_t dst = info.ipi_addr.s_addr;
    return static_cast<unsigned>(info.ipi_ifindex) == link.nIfIndex &&
           (dst == link.addr.s_addr || dst == htonl(INADDR_BROADCAST) ||
            dst == link.bcast.s_addr);
}

}  // namespace

int ReceiveOnAdapter(zv::socket_t s, const AdapterLink& link, uint8_t* buf, size_t len,
                     bool& bOurs) {
    sockaddr_in from{};
    in_pktinfo info{};
    // MSG_TRUNC: the true length, so a datagram that did not fit is seen as such.
    long n = zv::ReceiveWithPacketInfo(s, buf, len, MSG_TRUNC | MSG_DONTWAIT, from, info);
    if (n < 0) return -1;
    bOurs = ArrivedFor(link, info);
    return static_cast<int>(n);
}

int ReceiveBatch(zv::socket_t s, const AdapterLink& link, DatagramBatch& batch) {
    constexpr int kMax = DatagramBatch::kMax;
    mmsghdr msgs[kMax];
    iovec iov[kMax];
    sockaddr_in from[kMax];
    alignas(cmsghdr) uint8_t ctl[kMax][zv::kPacketInfoSpace];
    for (int i = 0; i < kMax; ++i) {
        iov[i] = {batch.buf[i], sizeof batch.buf[i]};
        msgs[i] = mmsghdr{};
        zv::PrepareReceive(msgs[i].msg_hdr, iov[i], from[i], ctl[i], sizeof ctl[i]);
    }
    // MSG_TRUNC: each message's true length, so one that did not fit is seen as such.
    int n = ::recvmmsg(s, msgs, kMax, MSG_TRUNC | MSG_DONTWAIT, nullptr);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        batch.len[i] = static_cast<int>(msgs[i].msg_len);
        in_pktinfo info{};
        zv::FindPacketInfo(msgs[i].msg_hdr, info);
        batch.ours[i] = ArrivedFor(link, info);
    }
    return n;
}
