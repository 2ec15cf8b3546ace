/*
 * Builds the adapter list on Linux from three netlink route dumps: links first, then IPv4
 * addresses and default routes joined onto those links by interface index. QueryAdapters runs them
 * in that order because the address and route readers only fill records that the link reader
 * already made, and they drop anything for an unknown index. Each dump opens its own socket, sends
 * one request and hands every answer message to a callback until the kernel sends its done mark.
 * sysfs is read only to tell wireless Ethernet links apart. Unless every interface is asked for,
 * the list is then filtered and reordered, using per-link state kept beside the records in the
 * same order.
 */
#include "netinfo/linux_adapter_source.h"

#include <arpa/inet.h>
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

namespace {

using MsgHandler = std::function<void(const nlmsghdr*)>;

// NLMSG_OK with the byte count kept signed, so a short tail can never wrap it.
bool MessageFits(const nlmsghdr* h, int left) {
    // The byte count must cover a whole header before nlmsg_len is read, and the length must lie
    // between one header and the bytes left. For example, 10 bytes left (less than the 16-byte
    // header) stops the walk before the length is touched.
    return left >= static_cast<int>(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) &&
           h->nlmsg_len <= static_cast<unsigned>(left);
}

// Sends one dump request of the given type with a family header body and hands every
// answer message to onMsg. 0 on success, -1 when the kernel could not be asked.
int NetlinkDump(uint16_t nType, const void* pBody, size_t nBody, const MsgHandler& onMsg) {
    // Each dump opens a fresh socket, which is closed on every path once it has opened.
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    // The body space holds the family header that follows the netlink header; the ifinfomsg,
    // ifaddrmsg and rtmsg passed by this file all fit in its 64 bytes.
    struct {
        nlmsghdr hdr;
        char body[64];
    } req{};
    req.hdr.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(nBody));
    req.hdr.nlmsg_type = nType;
    req.hdr.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // Answers are not matched by sequence number; this socket only ever carries the one request.
    req.hdr.nlmsg_seq = 1;
    std::memcpy(req.body, pBody, std::min(nBody, sizeof req.body));
    // An all-zero netlink address with pid 0 addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    int result = -1;
    if (sendto(fd, &req, req.hdr.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) >= 0) {
        // A dump can arrive over several datagrams; each recv returns one batch of messages.
        std::vector<char> buf(64 * 1024);
        for (bool bDone = false; !bDone;) {
            ssize_t n = recv(fd, buf.data(), buf.size(), 0);
            // A failed or empty read ends the loop with result still -1, as an NLMSG_ERROR does,
            // so only a DONE mark gives 0. The callback may already have run for earlier messages.
            if (n <= 0) break;
            auto* h = reinterpret_cast<nlmsghdr*>(buf.data());
            int left = static_cast<int>(n);
            // NLMSG_NEXT lowers left by each message's aligned length, so MessageFits sees the
            // true remainder.
            for (; MessageFits(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE) {
                    result = 0;
                    bDone = true;
                    break;
                }
                if (h->nlmsg_type == NLMSG_ERROR) {
                    bDone = true;
                    break;
                }
                onMsg(h);
            }
        }
    }
    close(fd);
    return result;
}

// Attributes of one message, by type (the first of each type wins).
std::map<int, std::string_view> Attributes(const rtattr* rta, int len) {
    // Keys have the nested and byte-order flag bits masked off. The views point into the receive
    // buffer, so the map is valid only inside the callback. Callers read absent types with
    // operator[], which inserts and returns an empty view.
    std::map<int, std::string_view> out;
    for (; RTA_OK(rta, len); rta = RTA_NEXT(rta, len))
        out.emplace(rta->rta_type & NLA_TYPE_MASK,
                    std::string_view(static_cast<const char*>(RTA_DATA(rta)), RTA_PAYLOAD(rta)));
    return out;
}

std::string Ipv4Text(std::string_view raw) {
    // Only a 4-byte value is an IPv4 address. An empty or IPv6 view gives an empty string, which
    // callers treat as no address.
    if (raw.size() != 4) return std::string();
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, raw.data(), buf, sizeof buf);
    return buf;
}

std::string MaskText(unsigned nPrefix) {
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined; prefixes above
    // 32 are clamped. Example: prefix 24 gives ~0u << 8 = 0xFFFFFF00, stored in network order,
    // which reads as 255.255.255.0.
    uint32_t mask = nPrefix == 0 ? 0 : htonl(~0u << (32 - std::min(nPrefix, 32u)));
    return Ipv4Text(std::string_view(reinterpret_cast<const char*>(&mask), 4));
}

// Kernel strings carry their terminating NUL inside the payload. The text stops there, or at the
// end when there is none.
std::string CText(std::string_view raw) { return std::string(raw.substr(0, raw.find('\0'))); }

bool PathExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Either sysfs entry under the interface's directory marks it as wireless.
bool IsWireless(const std::string& sysNet, const std::string& ifname) {
    return PathExists(sysNet + "/" + ifname + "/wireless") ||
           PathExists(sysNet + "/" + ifname + "/phy80211");
}

// Maps the hardware type to a numeric adapter type code. Wireless Ethernet gets a code of its own,
// and any other hardware type falls back to 1.
uint32_t AdapterType(unsigned short arphrd, bool bWireless) {
    switch (arphrd) {
        case ARPHRD_LOOPBACK:
            return 24;
        case ARPHRD_PPP:
            return 23;
        case ARPHRD_ETHER:
            return bWireless ? 71 : 6;
        default:
            return 1;
    }
}

// The kind of an interface in words its user knows: the link kind of a virtual one,
// else what its hardware type says.
std::string KindWords(const std::string& kind, unsigned short arphrd, bool bWireless) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"bridge", "bridge"},   {"bond", "bond"},           {"team", "team"},
        {"veth", "veth"},       {"tun", "TUN/TAP"},         {"vlan", "VLAN"},
        {"macvlan", "macvlan"}, {"macvtap", "macvtap"},     {"ipvlan", "ipvlan"},
        {"vxlan", "VXLAN"},     {"wireguard", "WireGuard"}, {"dummy", "dummy"},
        {"vrf", "VRF"},         {"gre", "GRE tunnel"},      {"gretap", "GRE tunnel"},
        {"ipip", "IP tunnel"},  {"sit", "IPv6 tunnel"},     {"ip6tnl", "IPv6 tunnel"},
    };
    // A known link kind gets its display words, and an unknown non-empty kind is shown as it is.
    // Only links without a kind fall back to the hardware type; unknown hardware gives an empty
    // string.
    for (const auto& [k, words] : kKinds)
        if (kind == k) return words;
    if (!kind.empty()) return kind;
    switch (arphrd) {
        case ARPHRD_ETHER:
            return bWireless ? "Wi-Fi" : "Ethernet";
        case ARPHRD_PPP:
            return "PPP";
        case ARPHRD_INFINIBAND:
            return "InfiniBand";
        case ARPHRD_NONE:
            return "tunnel";
        default:
            return "";
    }
}

// What the listing order and filter need of a link beside its record.
struct LinkState {
    uint32_t nIndex = 0;
    bool bLoopback = false;
    bool bUp = false;        // administratively up and with a carrier
    bool bEnslaved = false;  // a port of a bridge, bond or the like
};

// Fills out and states in step, one entry each per RTM_NEWLINK, so states[i] describes out[i].
// result takes the dump's status.
void ReadLinks(std::vector<AdapterRecord>& out, std::vector<LinkState>& states,
               const std::string& sysNet, int& result) {
    ifinfomsg body{};
    body.ifi_family = AF_UNSPEC;
    result = NetlinkDump(RTM_GETLINK, &body, sizeof body, [&](const nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWLINK) return;
        auto* ifi = static_cast<const ifinfomsg*>(NLMSG_DATA(h));
        auto attrs = Attributes(IFLA_RTA(ifi), static_cast<int>(IFLA_PAYLOAD(h)));
        AdapterRecord a;
        a.nIndex = static_cast<uint32_t>(ifi->ifi_index);
        a.strAdapterName = CText(attrs[IFLA_IFNAME]);
        std::string kind;
        // The link kind sits in IFLA_INFO_KIND nested inside IFLA_LINKINFO; a link without
        // LINKINFO keeps an empty kind.
        if (attrs.count(IFLA_LINKINFO)) {
            std::string_view info = attrs[IFLA_LINKINFO];
            auto nested = Attributes(reinterpret_cast<const rtattr*>(info.data()),
                                     static_cast<int>(info.size()));
            kind = CText(nested[IFLA_INFO_KIND]);
        }
        const bool bWireless = IsWireless(sysNet, a.strAdapterName);
        std::string words = KindWords(kind, ifi->ifi_type, bWireless);
        // For example, wlan0 with Ethernet hardware and a wireless sysfs entry becomes "wlan0
        // (Wi-Fi)". Empty words leave the bare name.
        a.strDescription = words.empty() ? a.strAdapterName : a.strAdapterName + " (" + words + ")";
        a.nType = AdapterType(ifi->ifi_type, bWireless);
        std::string_view hw = attrs[IFLA_ADDRESS];
        // The length is the full hardware address length, even when the copy below is cut to the
        // size of byAddress.
        a.nAddressLength = static_cast<uint32_t>(hw.size());
        // A link without a hardware address (a tunnel, a wireguard link) has no IFLA_ADDRESS:
        // its view is empty with no data behind it.
        if (!hw.empty())
            std::memcpy(a.byAddress, hw.data(), std::min(hw.size(), sizeof a.byAddress));
        LinkState st;
        st.nIndex = a.nIndex;
        st.bLoopback = (ifi->ifi_flags & IFF_LOOPBACK) != 0;
        // Both flags are needed: a link that is configured up but has no carrier counts as down.
        st.bUp = (ifi->ifi_flags & IFF_UP) && (ifi->ifi_flags & IFF_RUNNING);
        st.bEnslaved = attrs.count(IFLA_MASTER) != 0;
        states.push_back(st);
        out.push_back(std::move(a));
    });
}

// The adapters a user picks from, as the original platform lists them: no loopback, no
// port that carries no address of its own; up with IPv4 first, then the rest, each group
// in kernel order.
void ListAsThePlatform(std::vector<AdapterRecord>& recs, const std::vector<LinkState>& states) {
    std::vector<AdapterRecord> first, rest;
    for (size_t i = 0; i < recs.size(); ++i) {
        const LinkState& st = states[i];
        // vecIPMask is filled by ReadAddresses, so this must run after it.
        const bool bIpv4 = !recs[i].vecIPMask.empty();
        // Loopback is always dropped. A port is dropped only when it has no IPv4 address of its
        // own; a bridge port with an address stays, and goes first if it is up.
        if (st.bLoopback || (st.bEnslaved && !bIpv4)) continue;
        (st.bUp && bIpv4 ? first : rest).push_back(std::move(recs[i]));
    }
    // recs is rebuilt from the moved-out records, with kernel order kept within each group.
    recs = std::move(first);
    for (AdapterRecord& r : rest) recs.push_back(std::move(r));
}

AdapterRecord* ByIndex(std::vector<AdapterRecord>& v, uint32_t nIndex) {
    for (AdapterRecord& a : v)
        if (a.nIndex == nIndex) return &a;
    return nullptr;
}

// Seconds on the monotonic clock, used as the base for cstamp, which counts hundredths of a
// second.
int64_t MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

void ReadAddresses(std::vector<AdapterRecord>& out) {
    ifaddrmsg body{};
    body.ifa_family = AF_INET;
    // The request asks only for IPv4, and the family check inside guards anyway. The status is
    // ignored, so a failed dump leaves the records without addresses.
    NetlinkDump(RTM_GETADDR, &body, sizeof body, [&](const nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWADDR) return;
        auto* ifa = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
        if (ifa->ifa_family != AF_INET) return;
        AdapterRecord* a = ByIndex(out, ifa->ifa_index);
        if (a == nullptr) return;
        auto attrs = Attributes(IFA_RTA(ifa), static_cast<int>(IFA_PAYLOAD(h)));
        // IFA_LOCAL is the interface's own address; on point-to-point links IFA_ADDRESS is the
        // peer, so it is used only as a fallback.
        std::string ip = Ipv4Text(attrs.count(IFA_LOCAL) ? attrs[IFA_LOCAL] : attrs[IFA_ADDRESS]);
        if (ip.empty()) return;
        a->vecIPMask.emplace_back(ip, MaskText(ifa->ifa_prefixlen));
        // Every address goes into vecIPMask, but only the first sets the current address and the
        // lease fields.
        if (a->vecIPMask.size() > 1) return;
        a->bHaveCurrent = true;
        a->strCurrentIP = ip;
        a->strCurrentMask = MaskText(ifa->ifa_prefixlen);
        uint32_t flags = ifa->ifa_flags;
        // IFA_FLAGS holds all 32 flag bits; the header field has only 8.
        if (attrs[IFA_FLAGS].size() == 4) std::memcpy(&flags, attrs[IFA_FLAGS].data(), 4);
        std::string_view ci = attrs[IFA_CACHEINFO];
        // An address with a lifetime was leased (DHCP); a permanent one was configured.
        if (!(flags & IFA_F_PERMANENT) && ci.size() == sizeof(ifa_cacheinfo)) {
            ifa_cacheinfo info{};
            std::memcpy(&info, ci.data(), sizeof info);
            // A lifetime of all ones means infinite, which is not a lease.
            if (info.ifa_valid != 0xFFFFFFFFu) {
                int64_t now = std::time(nullptr);
                a->bDhcpEnabled = 1;
                // Example: 3600 s of validity left gives expiry now + 3600. A cstamp of 12000 (120
                // s after boot) with a monotonic clock of 500 s gives obtained = now - 380.
                a->tLeaseExpires = now + info.ifa_valid;
                a->tLeaseObtained = now - (MonotonicSeconds() - info.cstamp / 100);
            }
        }
    });
}

// One next hop of a default route: its outgoing interface, the route's metric and the gateway as
// text.
struct Gateway {
    uint32_t nIndex;
    uint32_t nMetric;
    std::string strIP;
};

void ReadDefaultGateways(std::vector<AdapterRecord>& out) {
    std::vector<Gateway> gws;
    rtmsg body{};
    body.rtm_family = AF_INET;
    NetlinkDump(RTM_GETROUTE, &body, sizeof body, [&](const nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWROUTE) return;
        auto* rt = static_cast<const rtmsg*>(NLMSG_DATA(h));
        // Only unicast default routes (destination length 0) are kept.
        if (rt->rtm_family != AF_INET || rt->rtm_dst_len != 0 || rt->rtm_type != RTN_UNICAST)
            return;
        auto attrs = Attributes(RTM_RTA(rt), static_cast<int>(RTM_PAYLOAD(h)));
        uint32_t table = rt->rtm_table;
        // RTA_TABLE carries table ids above 255, which the 8-bit header field cannot hold. Only
        // the main table counts.
        if (attrs[RTA_TABLE].size() == 4) std::memcpy(&table, attrs[RTA_TABLE].data(), 4);
        if (table != RT_TABLE_MAIN) return;
        uint32_t metric = 0, oif = 0;
        if (attrs[RTA_PRIORITY].size() == 4) std::memcpy(&metric, attrs[RTA_PRIORITY].data(), 4);
        if (attrs[RTA_OIF].size() == 4) std::memcpy(&oif, attrs[RTA_OIF].data(), 4);
        std::string gw = Ipv4Text(attrs[RTA_GATEWAY]);
        // A single-path route has RTA_GATEWAY at the top. A multipath route lists its hops in
        // RTA_MULTIPATH, each with its own interface and the route's metric.
        if (!gw.empty()) gws.push_back({oif, metric, gw});
        std::string_view mp = attrs[RTA_MULTIPATH];
        auto* nh = reinterpret_cast<const rtnexthop*>(mp.data());
        int left = static_cast<int>(mp.size());
        // Each hop gets the same bounds checks as MessageFits. An absent RTA_MULTIPATH gives an
        // empty view with left 0, so the loop does not run.
        while (left >= static_cast<int>(sizeof(rtnexthop)) && nh->rtnh_len >= sizeof(rtnexthop) &&
               nh->rtnh_len <= left) {
            auto nested =
                Attributes(RTNH_DATA(nh), nh->rtnh_len - static_cast<int>(RTNH_LENGTH(0)));
            std::string hop = Ipv4Text(nested[RTA_GATEWAY]);
            if (!hop.empty()) gws.push_back({static_cast<uint32_t>(nh->rtnh_ifindex), metric, hop});
            left -= RTNH_ALIGN(nh->rtnh_len);
            nh = RTNH_NEXT(nh);
        }
    });
    // The preferred default route first, as the routing decision takes them.
    std::stable_sort(gws.begin(), gws.end(),
                     [](const Gateway& a, const Gateway& b) { return a.nMetric < b.nMetric; });
    // Gateways on an interface not in the list are dropped, and each adapter's vecGateway ends up
    // in metric order.
    for (const Gateway& g : gws)
        if (AdapterRecord* a = ByIndex(out, g.nIndex)) a->vecGateway.push_back(g.strIP);
}

}  // namespace

// out is cleared first so a failed link dump leaves it empty. Only that failure is returned;
// failed address or route dumps leave the records partial and still return 0.
int CLinuxAdapterSource::QueryAdapters(std::vector<AdapterRecord>& out) {
    out.clear();
    int result = 0;
    std::vector<LinkState> states;
    ReadLinks(out, states, m_paths.strSysClassNet, result);
    if (result != 0) {
        out.clear();
        return result;
    }
    ReadAddresses(out);
    ReadDefaultGateways(out);
    // Filtering runs last: it moves records, relies on states matching out position by position,
    // and needs the addresses to judge ports.
    if (!m_bEveryInterface) ListAsThePlatform(out, states);
    return 0;
}

// Builds a source with the default sysfs and file paths; true skips the filter and keeps every
// interface.
std::unique_ptr<IAdapterSource> MakePlatformAdapterSource(bool bEveryInterface) {
    auto src = std::make_unique<CLinuxAdapterSource>();
    src->m_bEveryInterface = bEveryInterface;
    return src;
}
