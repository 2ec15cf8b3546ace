/*
 * Builds the traffic the benchmark aims at the finder. OpenGroupListener and NextProber learn the
 * finder's Probe port by hearing its Probe on the group. CJunkFlood builds its whole pool up
 * front: 64 datagrams per kind from MakeJunk with a fixed-seed generator. Its own thread then
 * sends them round robin at the asked rate, some to the group and some to the unicast target
 * according to each entry's flag. Stop, which the destructor also calls, joins that thread before
 * the socket is closed.
 */
#include "wsd_peers.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "onvif_device.h"
#include "onvif_responder.h"

namespace bench {
namespace {

sockaddr_in Addr(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

// One datagram of kind k, and whether it goes to the group.
std::pair<std::string, bool> MakeJunk(Junk k, size_t n, std::mt19937& gen) {
    // Built once, on first use. The message ids in match are fresh on every call.
    static const camsim::OnvifDevice device =
        camsim::MakeOnvifDevices(1, 900, "10.9.9.9", 80).front();
    const std::string match =
        camsim::ProbeMatchesMessage(device, camsim::NewMessageId(), camsim::NewMessageId(), {});
    // The parity of n decides the destination, so half of each kind's 64 entries go to the group.
    const bool toGroup = n % 2 == 0;
    switch (k) {
        case Junk::kRandomBytes: {
            // Lengths run from 1 to 1400 bytes.
            std::string s(1 + gen() % 1400, '\0');
            for (char& c : s) c = static_cast<char>(gen());
            return {s, toGroup};
        }
        case Junk::kTruncatedXml:
            // The cut keeps 1 to size-1 bytes, so the whole message is never sent.
            return {match.substr(0, 1 + gen() % (match.size() - 1)), toGroup};
        case Junk::kMisplaced:
            if (toGroup) return {match, true};
            return {camsim::HelloMessage(device, camsim::NewMessageId(), {}), false};
        case Junk::kOversize: {
            std::string s = match;
            // Spaces go in before the last '<', the closing tag, until the datagram is 33000
            // bytes. This assumes match is shorter than that.
            s.insert(s.rfind('<'), 33000 - s.size(), ' ');
            return {s, toGroup};
        }
    }
    // Reached by no listed Junk value.
    return {};
}

}  // namespace

int OpenGroupListener(const std::string& ifaddr) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1, off = 0;
    // Lets the bind to port 3702 succeed beside other sockets on that port that also allow reuse.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // With this off, the socket gets only the groups it joined itself.
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    sockaddr_in g = Addr(camsim::kWsDiscoveryGroup, camsim::kWsDiscoveryPort);
    ip_mreq join{};
    join.imr_multiaddr = g.sin_addr;
    join.imr_interface = Addr(ifaddr, 0).sin_addr;
    // Bound to the group address, so unicast datagrams to port 3702 do not reach this socket.
    if (bind(s, reinterpret_cast<sockaddr*>(&g), sizeof g) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        close(s);
        return -1;
    }
    return s;
}

sockaddr_in NextProber(int sock, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{sock, POLLIN, 0};
        // Polling in 50 ms slices keeps the deadline checked. A timeout or an error just loops.
        if (poll(&p, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // "discovery/Probe<" needs the tag to end right after Probe, so ProbeMatches
        // ("discovery/ProbeMatches<") does not match.
        if (n > 0 &&
            std::string(buf, static_cast<size_t>(n)).find("discovery/Probe<") != std::string::npos)
            return from;
    }
    // A zero port tells the caller that no Probe was heard.
    return sockaddr_in{};
}

const char* JunkName(Junk k) {
    switch (k) {
        case Junk::kRandomBytes:
            return "random bytes";
        case Junk::kTruncatedXml:
            return "truncated XML";
        case Junk::kMisplaced:
            return "misplaced valid XML";
        case Junk::kOversize:
            return "oversize (33 kB)";
    }
    return "?";
}

CJunkFlood::CJunkFlood(const std::vector<Junk>& kinds, int rate, const std::string& ifaddr,
                       sockaddr_in unicast)
    : m_rate(rate),
      m_group(Addr(camsim::kWsDiscoveryGroup, camsim::kWsDiscoveryPort)),
      m_unicast(unicast) {
    // The fixed seed gives the same pool on every run.
    std::mt19937 gen{7};
    for (size_t n = 0; n < 64; ++n)
        for (Junk k : kinds) m_pool.push_back(MakeJunk(k, n, gen));
    m_sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const in_addr ifa = Addr(ifaddr, 0).sin_addr;
    setsockopt(m_sock, IPPROTO_IP, IP_MULTICAST_IF, &ifa, sizeof ifa);
    // SO_SNDBUFFORCE sets an 8 MiB send buffer even past the system maximum, given CAP_NET_ADMIN.
    int buf = 8 << 20;
    setsockopt(m_sock, SOL_SOCKET, SO_SNDBUFFORCE, &buf, sizeof buf);
    // The thread starts last, once the pool and the socket are ready.
    m_thread = std::thread([this] { Run(); });
}

CJunkFlood::~CJunkFlood() { Stop(); }

// Calling this again does nothing: the thread is no longer joinable and m_sock is -1.
void CJunkFlood::Stop() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_sock >= 0) close(m_sock);
    m_sock = -1;
}

// Bursts every millisecond, each as many datagrams as the rate asks for by then.
void CJunkFlood::Run() {
    const auto t0 = std::chrono::steady_clock::now();
    uint64_t n = 0;
    while (!m_bStop) {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // due is the number of datagrams the rate asks for by now. At rate 20000 and s = 0.0105 it
        // is 210, so each burst tops n up to 210. After a stall the burst grows to catch up. n
        // advances even when a send fails or is short, and only full sends count.
        for (const auto due = static_cast<uint64_t>(s * m_rate); n < due; ++n) {
            const auto& [data, toGroup] = m_pool[n % m_pool.size()];
            const sockaddr_in& to = toGroup ? m_group : m_unicast;
            if (sendto(m_sock, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to) == static_cast<ssize_t>(data.size()))
                ++m_nSent;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace bench
