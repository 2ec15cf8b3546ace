// The kernel resolves each address for us (a datagram to the discard port makes it send
// ARP requests); its neighbour table, read through rtnetlink, then says who answered.
// Nothing here needs a privilege.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "netinfo/neighbour_targets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollEvery = std::chrono::milliseconds(50);
constexpr uint16_t kDiscardPort = 9;

}  // namespace

bool FindNeighbourAdapter(in_addr addr, NeighbourAdapter& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool bFound = false;
    for (ifaddrs* p = list; p; p = p->ifa_next) {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || !p->ifa_netmask) continue;
        if (reinterpret_cast<sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr != addr.s_addr) continue;
        if (p->ifa_flags & IFF_LOOPBACK) break;
        out.strName = p->ifa_name;
        out.addr = addr;
        out.nIndex = if_nametoindex(p->ifa_name);
        out.nAddr = ntohl(addr.s_addr);
        out.nMask = ntohl(reinterpret_cast<sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr);
        bFound = out.nIndex != 0;
        break;
    }
    for (ifaddrs* p = list; bFound && p; p = p->ifa_next) {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET || out.strName != p->ifa_name)
            continue;
        const auto* ll = reinterpret_cast<sockaddr_ll*>(p->ifa_addr);
        if (ll->sll_halen == 6) std::memcpy(out.byMac, ll->sll_addr, 6);
    }
    freeifaddrs(list);
    return bFound;
}

namespace {

// Requests the kernel sends for an address before it gives up on it.
unsigned MaxProbes(const std::string& strIf) {
    unsigned nSum = 0;
    for (const char* key : {"ucast_solicit", "app_solicit", "mcast_solicit"}) {
        std::ifstream in("/proc/sys/net/ipv4/neigh/" + strIf + "/" + key);
        unsigned n = 0;
        if (in >> n) nSum += n;
        else if (std::strcmp(key, "app_solicit") != 0) nSum += 3;  // the kernel's defaults
    }
    return nSum;
}

struct Entry {
    uint16_t nState = 0;
    uint32_t nProbes = 0;
    bool bMac = false;
    uint8_t byMac[6] = {};
};

// The kernel's IPv4 neighbour entries of interface nIndex, by address (network order).
bool DumpNeighbours(int fd, unsigned nIndex, std::map<uint32_t, Entry>& out) {
    out.clear();
    struct {
        nlmsghdr hdr;
        ndmsg msg;
    } req{};
    req.hdr.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    req.hdr.nlmsg_type = RTM_GETNEIGH;
    req.hdr.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    req.msg.ndm_family = AF_INET;
    if (send(fd, &req, req.hdr.nlmsg_len, 0) < 0) return false;
    alignas(nlmsghdr) char buf[32768];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type == NLMSG_ERROR) return false;
            if (h->nlmsg_type != RTM_NEWNEIGH) continue;
            const auto* nd = static_cast<const ndmsg*>(NLMSG_DATA(h));
            if (nd->ndm_family != AF_INET || static_cast<unsigned>(nd->ndm_ifindex) != nIndex)
                continue;
            Entry e;
            e.nState = nd->ndm_state;
            uint32_t nDst = 0;
            bool bDst = false;
            int nLen = static_cast<int>(RTM_PAYLOAD(h));
            for (auto* a = RTM_RTA(nd); RTA_OK(a, nLen); a = RTA_NEXT(a, nLen)) {
                if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == 4) {
                    std::memcpy(&nDst, RTA_DATA(a), 4);
                    bDst = true;
                } else if (a->rta_type == NDA_LLADDR && RTA_PAYLOAD(a) == 6) {
                    std::memcpy(e.byMac, RTA_DATA(a), 6);
                    e.bMac = true;
                } else if (a->rta_type == NDA_PROBES && RTA_PAYLOAD(a) == 4) {
                    std::memcpy(&e.nProbes, RTA_DATA(a), 4);
                }
            }
            if (bDst) out[nDst] = e;
        }
    }
}

constexpr uint16_t kAnswered = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

// One target still open. bSeen: its entry was there once (gone afterwards = dropped as
// failed).
struct Pending {
    size_t nAt = 0;
    uint32_t nAddr = 0;  // network order
    bool bSeen = false;
};

// Decides what the entry tells; false while it is still being resolved. A stale entry
// counts as an answer: it errs towards leaving an address alone.
bool Decide(const Entry* e, Pending& p, NeighbourAnswer& out) {
    if (!e) {
        if (!p.bSeen) return false;
        out.nState = NeighbourState::kFree;
        return true;
    }
    p.bSeen = true;
    if ((e->nState & kAnswered) && e->bMac) {
        out.nState = NeighbourState::kTaken;
        std::memcpy(out.byMac, e->byMac, 6);
        return true;
    }
    if (e->nState & NUD_FAILED) {
        out.nState = NeighbourState::kFree;
        return true;
    }
    return false;
}

}  // namespace

void AskLink(const NeighbourAdapter& ad, const std::vector<in_addr>& vecTargets,
             const std::vector<size_t>& toAsk, uint32_t nWaitMs,
             std::vector<NeighbourAnswer>& answers) {
    std::vector<Pending> open;
    for (size_t i : toAsk) open.push_back({i, vecTargets[i].s_addr, false});
    int nl = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr = ad.addr;
    if (nl < 0 || udp < 0 || bind(udp, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        if (nl >= 0) close(nl);
        if (udp >= 0) close(udp);
        return;
    }
    const auto tEnd = Clock::now() + std::chrono::milliseconds(nWaitMs);
    std::vector<Pending> sent;
    for (const Pending& p : open) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kDiscardPort);
        to.sin_addr.s_addr = p.nAddr;
        const char byte = 0;
        // Sending makes the kernel resolve the address; a datagram that cannot leave
        // leaves the address undecided.
        if (sendto(udp, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 1)
            sent.push_back(p);
    }
    close(udp);

    std::map<uint32_t, Entry> table;
    for (;;) {
        if (!DumpNeighbours(nl, ad.nIndex, table)) break;
        std::vector<Pending> still;
        for (Pending& p : sent) {
            auto it = table.find(p.nAddr);
            if (!Decide(it == table.end() ? nullptr : &it->second, p, answers[p.nAt]))
                still.push_back(p);
        }
        sent.swap(still);
        if (sent.empty() || Clock::now() >= tEnd) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(kPollEvery, tEnd - Clock::now()));
    }
    // Still being resolved at the end: free once the kernel has sent every request it
    // would (nobody answered them), else undecided.
    const unsigned nMax = MaxProbes(ad.strName);
    for (const Pending& p : sent) {
        auto it = table.find(p.nAddr);
        if (it != table.end() && (it->second.nState & NUD_INCOMPLETE) && it->second.nProbes >= nMax)
            answers[p.nAt].nState = NeighbourState::kFree;
    }
    close(nl);
}
