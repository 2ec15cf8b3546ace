/*
 * Builds and reads IP_PKTINFO control records with the CMSG macros. AttachPacketInfo fills a
 * zeroed buffer with one record for sending, and PrepareReceive sets up a msghdr for one datagram.
 * ReceiveWithPacketInfo joins these with recvmsg and FindPacketInfo.
 */
#include "base/packet_info_posix.h"

#include <cstring>

namespace zv {

void AttachPacketInfo(msghdr& h, uint8_t* ctl, unsigned nIfIndex, in_addr src) {
    // The buffer is zeroed first, so padding inside the record holds no leftover bytes.
    std::memset(ctl, 0, kPacketInfoSpace);
    h.msg_control = ctl;
    h.msg_controllen = kPacketInfoSpace;
    cmsghdr* c = CMSG_FIRSTHDR(&h);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(nIfIndex);
    info.ipi_spec_dst = src;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
}

bool FindPacketInfo(msghdr& h, in_pktinfo& info) {
    // The first IP_PKTINFO record found is the one used.
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        return true;
    }
    return false;
}

void PrepareReceive(msghdr& h, iovec& iov, sockaddr_in& from, uint8_t* ctl, size_t ctlLen) {
    h = msghdr{};
    h.msg_name = &from;
    h.msg_namelen = sizeof from;
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    h.msg_control = ctl;
    h.msg_controllen = ctlLen;
}

long ReceiveWithPacketInfo(int s, void* buf, size_t len, int flags, sockaddr_in& from,
                           in_pktinfo& info) {
    iovec iov{buf, len};
    alignas(cmsghdr) uint8_t ctl[kPacketInfoSpace] = {};
    msghdr h;
    PrepareReceive(h, iov, from, ctl, sizeof ctl);
    info = in_pktinfo{};
    long n = ::recvmsg(s, &h, flags);
    // Control records are read only after a successful receive; after -1, info keeps its zeros.
    if (n >= 0) FindPacketInfo(h, info);
    return n;
}

}  // namespace zv
