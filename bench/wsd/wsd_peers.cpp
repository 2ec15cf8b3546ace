#include "wsd_peers.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace bench {
namespace {

constexpr uint16_t kPort = 3702;
constexpr const char* kGroup = "239.255.255.250";
constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr const char* kDiscovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr const char* kNetwork = "http://www.onvif.org/ver10/network/wsdl";
constexpr const char* kDevice = "http://www.onvif.org/ver10/device/wsdl";

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

sockaddr_in Addr(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

std::string Between(const std::string& s, const std::string& open, const std::string& close) {
    size_t a = s.find(open);
    if (a == std::string::npos) return "";
    a = s.find('>', a + open.size());
    if (a == std::string::npos) return "";
    size_t b = s.find(close, ++a);
    return b == std::string::npos ? "" : s.substr(a, b - a);
}

// The namespace URI a QName's prefix is declared with in the message (a Probe is small and
// declares everything on its envelope).
std::string NamespaceOf(const std::string& msg, const std::string& qname) {
    size_t colon = qname.find(':');
    const std::string decl =
        colon == std::string::npos ? "xmlns=\"" : "xmlns:" + qname.substr(0, colon) + "=\"";
    size_t a = msg.find(decl);
    if (a == std::string::npos) return "";
    a += decl.size();
    return msg.substr(a, msg.find('"', a) - a);
}

// Does a Probe's Types list ask only for types these devices have (an empty list asks
// for every device)?
bool WantsUs(const std::string& probe) {
    const std::string types = Between(probe, "Types", "</");
    size_t i = 0;
    while (i < types.size()) {
        size_t j = types.find_first_of(" \t\r\n", i);
        if (j == std::string::npos) j = types.size();
        const std::string q = types.substr(i, j - i);
        i = j + 1;
        if (q.empty()) continue;
        const std::string local = q.substr(q.find(':') == std::string::npos ? 0 : q.find(':') + 1);
        const std::string ns = NamespaceOf(probe, q);
        if (!((local == "NetworkVideoTransmitter" && ns == kNetwork) ||
              (local == "Device" && ns == kDevice)))
            return false;
    }
    return true;
}

// One device's description inside a ProbeMatch or Hello, with prefix p for discovery
// ("" for the default namespace) as devices differ in it.
std::string Described(size_t i, const std::string& ip, const std::string& p) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "02%02zx%02zx%02zx%02zx00", (i >> 24) & 0xFF, (i >> 16) & 0xFF,
                  (i >> 8) & 0xFF, i & 0xFF);
    return "<a:EndpointReference><a:Address>" + COnvifFleet::EndpointOf(i) +
           "</a:Address></a:EndpointReference>\n  <" + p +
           "Types>dn:NetworkVideoTransmitter "
           "tds:Device</" +
           p + "Types>\n  <" + p +
           "Scopes>onvif://www.onvif.org/type/video_encoder "
           "onvif://www.onvif.org/Profile/Streaming onvif://www.onvif.org/name/Bench%20Cam%20" +
           std::to_string(i) + " onvif://www.onvif.org/hardware/BX-" + std::to_string(100 + i % 7) +
           " onvif://www.onvif.org/location/hall " + "onvif://www.onvif.org/MAC/" + mac + "</" + p +
           "Scopes>\n  <" + p + "XAddrs>http://" + ip + "/onvif/device_service</" + p +
           "XAddrs>\n  <" + p + "MetadataVersion>1</" + p + "MetadataVersion>";
}

std::string Envelope(size_t i, const std::string& action, const std::string& headers,
                     const std::string& body) {
    const std::string d = i % 3 == 0 ? "d" : i % 3 == 1 ? "wsd" : "";
    const std::string decl = d.empty() ? " xmlns=\"" : " xmlns:" + d + "=\"";
    return std::string(i % 2 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "") +
           "<s:Envelope xmlns:s=\"" + kSoap + "\" xmlns:a=\"" + kAddressing + "\"" + decl +
           kDiscovery + "\" xmlns:dn=\"" + kNetwork + "\" xmlns:tds=\"" + kDevice +
           "\">\n <s:Header><a:MessageID>urn:uuid:" + std::to_string(NowUs()) + "-" +
           std::to_string(i) + "</a:MessageID><a:Action>" + kDiscovery + "/" + action +
           "</a:Action>" + headers +
           "<x:Vendor xmlns:x=\"urn:example:x\">1</x:Vendor>"
           "</s:Header>\n <s:Body>" +
           body + "</s:Body>\n</s:Envelope>\n";
}

std::string Prefixed(size_t i) { return i % 3 == 0 ? "d:" : i % 3 == 1 ? "wsd:" : ""; }

}  // namespace

std::string COnvifFleet::EndpointOf(size_t i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "urn:uuid:5a760000-0000-4000-8000-%012zx", i);
    return buf;
}

COnvifFleet::COnvifFleet(std::vector<std::string> sources, int maxDelayMs)
    : m_sources(std::move(sources)), m_maxDelayMs(maxDelayMs) {
    for (const std::string& s : m_sources) m_addrs.push_back(Addr(s, 0).sin_addr);
}

COnvifFleet::~COnvifFleet() { Stop(); }

bool COnvifFleet::Start(const std::string& ifaddr) {
    m_group = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_send = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1, off = 0;
    setsockopt(m_group, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(m_group, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    sockaddr_in g = Addr(kGroup, kPort);
    ip_mreq join{};
    join.imr_multiaddr = g.sin_addr;
    join.imr_interface = Addr(ifaddr, 0).sin_addr;
    if (bind(m_group, reinterpret_cast<sockaddr*>(&g), sizeof g) != 0 ||
        setsockopt(m_group, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0 ||
        setsockopt(m_send, IPPROTO_IP, IP_MULTICAST_IF, &join.imr_interface,
                   sizeof join.imr_interface) != 0)
        return false;
    int buf = 8 << 20;
    setsockopt(m_send, SOL_SOCKET, SO_SNDBUFFORCE, &buf, sizeof buf);
    m_bStop = false;
    m_rx = std::thread([this] { ReceiveLoop(); });
    m_tx = std::thread([this] { SendLoop(); });
    return true;
}

void COnvifFleet::Stop() {
    m_bStop = true;
    m_cv.notify_all();
    if (m_rx.joinable()) m_rx.join();
    if (m_tx.joinable()) m_tx.join();
    if (m_group >= 0) close(m_group);
    if (m_send >= 0) close(m_send);
    m_group = m_send = -1;
}

sockaddr_in COnvifFleet::Prober() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_prober;
}

void COnvifFleet::ReceiveLoop() {
    std::vector<char> buf(65536);
    while (!m_bStop) {
        pollfd p{m_group, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(m_group, buf.data(), buf.size(), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        const std::string msg(buf.data(), static_cast<size_t>(n));
        if (msg.find(std::string(kDiscovery) + "/Probe<") != std::string::npos) OnProbe(msg, from);
    }
}

// Every device whose types the Probe asks for answers it once, at a random time within
// the delay the protocol allows.
void COnvifFleet::OnProbe(const std::string& probe, const sockaddr_in& from) {
    ++m_nProbes;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_prober = from;
    }
    if (!WantsUs(probe)) return;
    const std::string id = Between(probe, "MessageID", "</");
    static thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int64_t> delay(0, int64_t{m_maxDelayMs} * 1000);
    const int64_t now = NowUs();
    {
        std::lock_guard<std::mutex> lk(m_mu);
        for (size_t i = 0; i < m_sources.size(); ++i) m_due.push({now + delay(gen), i, id, from});
    }
    m_cv.notify_all();
}

void COnvifFleet::SendLoop() {
    std::unique_lock<std::mutex> lk(m_mu);
    while (!m_bStop) {
        if (m_due.empty()) {
            m_cv.wait_for(lk, std::chrono::milliseconds(50));
            continue;
        }
        const int64_t wait = m_due.top().atUs - NowUs();
        if (wait > 0) {
            m_cv.wait_for(lk, std::chrono::microseconds(wait));
            continue;
        }
        Due d = m_due.top();
        m_due.pop();
        lk.unlock();
        const std::string p = Prefixed(d.device);
        const std::string reply =
            Envelope(d.device, "ProbeMatches",
                     "<a:RelatesTo>" + d.relatesTo +
                         "</a:RelatesTo><a:To>"
                         "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>",
                     "<" + p + "ProbeMatches><" + p + "ProbeMatch>\n  " +
                         Described(d.device, m_sources[d.device], p) + "</" + p + "ProbeMatch></" +
                         p + "ProbeMatches>");
        if (SendFrom(d.device, reply, d.to)) ++m_nSent;
        lk.lock();
    }
}

void COnvifFleet::Hello(size_t i) {
    const std::string p = Prefixed(i);
    SendFrom(i,
             Envelope(i, "Hello", "<a:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>",
                      "<" + p + "Hello>" + Described(i, m_sources[i], p) + "</" + p + "Hello>"),
             Addr(kGroup, kPort));
}

bool COnvifFleet::SendFrom(size_t device, const std::string& data, const sockaddr_in& to) {
    iovec iov{const_cast<char*>(data.data()), data.size()};
    alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = const_cast<sockaddr_in*>(&to);
    m.msg_namelen = sizeof to;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = m_addrs[device];
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (sendmsg(m_send, &m, 0) == static_cast<ssize_t>(data.size())) return true;
    ++m_nSendErrors;
    return false;
}

const char* JunkName(Junk k) {
    switch (k) {
        case Junk::kRandomBytes:
            return "random bytes";
        case Junk::kTruncatedXml:
            return "truncated XML";
        case Junk::kOtherAction:
            return "XML of another action";
        case Junk::kOversize:
            return "oversize (33 kB)";
    }
    return "?";
}

CJunkFlood::CJunkFlood(std::vector<Junk> kinds, int rate, const std::string& ifaddr,
                       sockaddr_in unicast)
    : m_rate(rate), m_group(Addr(kGroup, kPort)), m_unicast(unicast) {
    std::mt19937 gen{7};
    const std::string match =
        Envelope(0, "ProbeMatches", "<a:RelatesTo>urn:uuid:x</a:RelatesTo>",
                 "<d:ProbeMatches><d:ProbeMatch>" + Described(0, "10.9.9.9", "d:") +
                     "</d:ProbeMatch></d:ProbeMatches>");
    for (int n = 0; n < 64; ++n)
        for (Junk k : kinds) {
            std::string s;
            if (k == Junk::kRandomBytes) {
                s.resize(1 + gen() % 1400);
                for (char& c : s) c = static_cast<char>(gen());
            } else if (k == Junk::kTruncatedXml) {
                s = match.substr(0, 1 + gen() % (match.size() - 1));
            } else if (k == Junk::kOtherAction) {
                // Well-formed, not for the finder, and nothing a device answers (a flood of
                // Probes would make the devices flood too): Resolve and ResolveMatches.
                s = Envelope(3 * n, n % 2 ? "Resolve" : "ResolveMatches", "",
                             n % 2 ? "<d:Resolve><a:EndpointReference><a:Address>urn:uuid:"
                                     "nobody</a:Address></a:EndpointReference></d:Resolve>"
                                   : "<d:ResolveMatches><d:ResolveMatch>" +
                                         Described(3 * n, "10.9.9.9", "d:") +
                                         "</d:ResolveMatch></d:ResolveMatches>");
            } else {
                s = match;
                s.insert(s.find("<s:Body>"), 33000 - s.size(), ' ');
            }
            m_pool.push_back(std::move(s));
        }
    m_sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const in_addr ifa = Addr(ifaddr, 0).sin_addr;
    setsockopt(m_sock, IPPROTO_IP, IP_MULTICAST_IF, &ifa, sizeof ifa);
    int buf = 8 << 20;
    setsockopt(m_sock, SOL_SOCKET, SO_SNDBUFFORCE, &buf, sizeof buf);
    m_thread = std::thread([this] { Run(); });
}

CJunkFlood::~CJunkFlood() { Stop(); }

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
        for (const auto due = static_cast<uint64_t>(s * m_rate); n < due; ++n) {
            const std::string& d = m_pool[n % m_pool.size()];
            const sockaddr_in& to = n % 2 ? m_unicast : m_group;
            if (sendto(m_sock, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to) == static_cast<ssize_t>(d.size()))
                ++m_nSent;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace bench
