/*
 * Adds an IPv4 address to a network interface by sending one RTM_NEWADDR request over a rtnetlink
 * socket and reading the kernel's acknowledgement. AddInterfaceAddress turns the mask into a
 * prefix length and broadcast address, and PutAttr appends the attributes into the request's fixed
 * buffer.
 */
#include "iface_addresses.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace camsim {
namespace {

// Appends an attribute at the aligned end of the message and grows nlmsg_len. An attribute that
// would pass cap bytes is dropped without notice.
void PutAttr(nlmsghdr& n, size_t cap, uint16_t type, const void* data, size_t len) {
    auto* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&n) + NLMSG_ALIGN(n.nlmsg_len));
    if (NLMSG_ALIGN(n.nlmsg_len) + RTA_SPACE(len) > cap) return;
    a->rta_type = type;
    a->rta_len = static_cast<uint16_t>(RTA_LENGTH(len));
    std::memcpy(RTA_DATA(a), data, len);
    n.nlmsg_len = static_cast<uint32_t>(NLMSG_ALIGN(n.nlmsg_len) + RTA_SPACE(len));
}

}  // namespace

bool AddInterfaceAddress(unsigned ifindex, const std::string& ip, const std::string& mask) {
    in_addr a{}, m{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1) return false;
    if (inet_pton(AF_INET, mask.c_str(), &m) != 1) m.s_addr = htonl(0xFFFFFF00u);
    int prefix = std::popcount(ntohl(m.s_addr));
    in_addr bcast{a.s_addr | ~m.s_addr};

    struct {
        nlmsghdr n;
        ifaddrmsg i;
        char attrs[64];
    } req{};
    req.n.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    req.n.nlmsg_type = RTM_NEWADDR;
    // NLM_F_ACK makes the kernel answer with an NLMSG_ERROR whose error is 0 on success.
    // NLM_F_EXCL turns an existing address into -EEXIST, which the end of this function counts as
    // success.
    req.n.nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL | NLM_F_ACK;
    req.i.ifa_family = AF_INET;
    req.i.ifa_prefixlen = static_cast<uint8_t>(prefix);
    req.i.ifa_scope = RT_SCOPE_UNIVERSE;
    req.i.ifa_index = ifindex;
    PutAttr(req.n, sizeof req, IFA_LOCAL, &a, sizeof a);
    PutAttr(req.n, sizeof req, IFA_ADDRESS, &a, sizeof a);
    // A /31 or /32 has no broadcast address, so the attribute is left out.
    if (prefix < 31) PutAttr(req.n, sizeof req, IFA_BROADCAST, &bcast, sizeof bcast);

    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool ok = sendto(fd, &req, req.n.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                     sizeof kernel) >= 0;
    char buf[512];
    ssize_t n = ok ? recv(fd, buf, sizeof buf, 0) : -1;
    ::close(fd);
    if (n < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(nlmsgerr)))) return false;
    auto* h = reinterpret_cast<nlmsghdr*>(buf);
    if (h->nlmsg_type != NLMSG_ERROR) return false;
    int err = reinterpret_cast<nlmsgerr*>(NLMSG_DATA(h))->error;
    return err == 0 || err == -EEXIST;
}

}  // namespace camsim
