// The finder against a small WS-Discovery peer written here from the wire description: it
// hears Probes on the group, answers each with a unicast ProbeMatches, and announces Hello
// and Bye to the group. As a PC's responder it also answers the devices profile's Probe
// without XAddrs and the Resolve for its endpoint with them. Loopback carries the multicast (the
// fixture turns it on inside the test's own namespace).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../discovery/test_support.h"
#include "base/clock.h"
#include "base/socket_io.h"
#include "base/text_conv.h"
#include "wsd/wsd_finder.h"

using namespace zv::wsd;

namespace {

constexpr const char* kLocal = "127.0.0.1";

sockaddr_in Addr(const char* ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// The text between open and close in s ("" when absent); the peer reads the wire as text.
std::string Between(const std::string& s, const std::string& open, const std::string& close) {
    size_t a = s.find(open);
    if (a == std::string::npos) return "";
    a += open.size();
    size_t b = s.find(close, a);
    return b == std::string::npos ? "" : s.substr(a, b - a);
}

std::string Envelope(const std::string& action, const std::string& headers,
                     const std::string& body) {
    return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Header><w:Action>"
           "http://schemas.xmlsoap.org/ws/2005/04/discovery/" +
           action + "</w:Action>" + headers + "</e:Header><e:Body>" + body +
           "</e:Body></e:Envelope>";
}

std::string Device(const std::string& uuid) {
    return "<w:EndpointReference><w:Address>urn:uuid:" + uuid +
           "</w:Address></w:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types>"
           "<d:Scopes>onvif://www.onvif.org/name/" +
           uuid + "</d:Scopes><d:XAddrs>http://127.0.0.1:8080/onvif/device_service</d:XAddrs>";
}

constexpr const char* kPcEndpoint = "urn:uuid:pc-1";

// The PC's match: the devices profile's Device, no scopes, XAddrs only when given.
std::string PcMatch(const char* match, const std::string& xaddrs) {
    return std::string("<d:") + match + "><w:EndpointReference><w:Address>" + kPcEndpoint +
           "</w:Address></w:EndpointReference><d:Types "
           "xmlns:p=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">p:Device</d:Types>" +
           (xaddrs.empty() ? "" : "<d:XAddrs>" + xaddrs + "</d:XAddrs>") +
           "<d:MetadataVersion>1</d:MetadataVersion></d:" + match + ">";
}

// The peer: a group listener that answers Probes for NetworkVideoTransmitter, and as a PC
// (bPc) the devices profile's Probes and Resolves.
class CPeer {
public:
    explicit CPeer(bool bPc = false) : m_bPc(bPc) {
        m_group = zv::OpenUdpSocket();
        zv::SetSocketOption(m_group, SOL_SOCKET, SO_REUSEADDR, 1);
        sockaddr_in bind = Addr(WSD_GROUP, WSD_PORT);
        ip_mreq join{};
        join.imr_multiaddr = bind.sin_addr;
        inet_pton(AF_INET, kLocal, &join.imr_interface);
        m_ok = ::bind(m_group, reinterpret_cast<sockaddr*>(&bind), sizeof bind) == 0 &&
               setsockopt(m_group, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
        m_send = zv::OpenUdpSocket();
        in_addr lo = join.imr_interface;
        setsockopt(m_send, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
        m_thread = std::thread([this] { Run(); });
    }
    ~CPeer() {
        m_bStop = true;
        m_waiter.Wake();
        m_thread.join();
        zv::CloseSocket(m_group);
        zv::CloseSocket(m_send);
    }
    bool Ok() const { return m_ok; }
    // Types of every Probe heard, in order.
    std::vector<std::string> ProbeTypes() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_types;
    }
    void ToGroup(const std::string& s) {
        zv::SendDatagramTo(m_send, s.data(), s.size(), Addr(WSD_GROUP, WSD_PORT));
    }
    void To(const sockaddr_in& to, const std::string& s) {
        zv::SendDatagramTo(m_send, s.data(), s.size(), to);
    }
    sockaddr_in LastProber() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_prober;
    }
    // The endpoint and MessageID of every Resolve heard, in order.
    std::vector<std::pair<std::string, std::string>> Resolves() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_resolves;
    }

private:
    void Run() {
        char buf[65536];
        while (!m_bStop) {
            if (!(m_waiter.Wait(m_group, -1) & zv::CSocketWaiter::kReadable)) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(m_group, buf, sizeof buf, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0) continue;
            const std::string probe(buf, static_cast<size_t>(n));
            if (probe.find("discovery/Resolve<") != std::string::npos) {
                Resolve(probe, from);
                continue;
            }
            if (probe.find("discovery/Probe<") == std::string::npos) continue;
            const std::string types = Between(probe, "Types>", "</");
            {
                std::lock_guard<std::mutex> lk(m_mu);
                m_types.push_back(types);
                m_prober = from;
            }
            const std::string id = Between(probe, "MessageID>", "</");
            if (m_bPc && AsksDevprofDevice(probe, types))
                To(from,
                   Envelope("ProbeMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                            "<d:ProbeMatches>" + PcMatch("ProbeMatch", "") + "</d:ProbeMatches>"));
            // Only the devices' own type is answered, as a camera does.
            if (types.find(":NetworkVideoTransmitter") == std::string::npos) continue;
            To(from, Envelope("ProbeMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                              "<d:ProbeMatches><d:ProbeMatch>" + Device("cam-1") +
                                  "</d:ProbeMatch></d:ProbeMatches>"));
        }
    }
    // Whether types is the devices profile's Device, under whatever prefix the Probe bound.
    static bool AsksDevprofDevice(const std::string& probe, const std::string& types) {
        const size_t colon = types.find(':');
        if (colon == std::string::npos || types.substr(colon) != ":Device") return false;
        return probe.find("xmlns:" + types.substr(0, colon) +
                          "=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"") !=
               std::string::npos;
    }
    // A Resolve is answered by the device it names only, unicast to its sender.
    void Resolve(const std::string& msg, const sockaddr_in& from) {
        const std::string endpoint = Between(msg, "Address>", "</");
        const std::string id = Between(msg, "MessageID>", "</");
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_resolves.emplace_back(endpoint, id);
        }
        if (!m_bPc || endpoint != kPcEndpoint) return;
        To(from,
           Envelope("ResolveMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                    "<d:ResolveMatches>" + PcMatch("ResolveMatch", "http://127.0.0.1:5357/pc-1") +
                        "</d:ResolveMatches>"));
    }
    const bool m_bPc;
    zv::socket_t m_group = zv::kNoSocket, m_send = zv::kNoSocket;
    bool m_ok = false;
    std::vector<std::pair<std::string, std::string>> m_resolves;
    std::atomic<bool> m_bStop{false};
    zv::CSocketWaiter m_waiter;
    std::thread m_thread;
    std::mutex m_mu;
    std::vector<std::string> m_types;
    sockaddr_in m_prober{};
};

struct Seen {
    WsdEvent::Kind kind;
    std::string address;
    uint32_t from;
    std::string ip;  // the first endpoint's
    uint16_t port;
};

class Events {
public:
    std::function<void(const WsdEvent&)> Callback() {
        return [this](const WsdEvent& ev) {
            std::lock_guard<std::mutex> lk(m_mu);
            Seen seen{ev.nKind, "", ev.nFromAddr, "", 0};
            if (ev.pMessage && !ev.pMessage->vecEndpoints.empty()) {
                const WsdEndpoint& ep = ev.pMessage->vecEndpoints[0];
                seen.address = ep.strAddress;
                seen.ip = ep.strIP;
                seen.port = ep.nPort;
            }
            m_seen.push_back(seen);
            m_cv.notify_all();
        };
    }
    size_t Count(WsdEvent::Kind k, const std::string& addr = "") {
        std::lock_guard<std::mutex> lk(m_mu);
        return CountLocked(k, addr);
    }
    // Waits until n events of kind k (for addr, when given) have come, at most ms.
    bool WaitFor(WsdEvent::Kind k, size_t n, const std::string& addr = "", int ms = 5000) {
        std::unique_lock<std::mutex> lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms),
                             [&] { return CountLocked(k, addr) >= n; });
    }
    size_t Total() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_seen.size();
    }
    // The events of kind k for addr, in order.
    std::vector<Seen> Of(WsdEvent::Kind k, const std::string& addr) {
        std::lock_guard<std::mutex> lk(m_mu);
        std::vector<Seen> out;
        for (const Seen& s : m_seen)
            if (s.kind == k && s.address == addr) out.push_back(s);
        return out;
    }

private:
    size_t CountLocked(WsdEvent::Kind k, const std::string& addr) const {
        size_t n = 0;
        for (const Seen& s : m_seen) n += s.kind == k && (addr.empty() || s.address == addr);
        return n;
    }
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<Seen> m_seen;
};

class WsdFinder : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        // Loopback carries no multicast until told to; this is the test's own namespace.
        ASSERT_EQ(std::system("ip link set lo multicast on && "
                              "ip route replace 224.0.0.0/4 dev lo"),
                  0);
    }
    void TearDown() override { zv::SetTimeScale(1); }
};

}  // namespace

TEST_F(WsdFinder, ProbesEachTypeAndTakesOnlyAnswersToItsOwnProbes) {
    CPeer peer;
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(L"127.0.0.1", ev.Callback()), 1);
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 1, "urn:uuid:cam-1"));
    EXPECT_EQ(ev.Count(WsdEvent::kProbeSent), 1u);
    const std::vector<std::string> want = {"dn:NetworkVideoTransmitter", "tds:Device",
                                           "wsdp:Device"};
    EXPECT_EQ(peer.ProbeTypes(), want);
    // The probe leaves from the adapter's address, on a port of its own.
    const sockaddr_in prober = peer.LastProber();
    EXPECT_EQ(prober.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_NE(ntohs(prober.sin_port), WSD_PORT);

    // A ProbeMatches for a Probe we never sent, garbage and a Hello sent unicast to the
    // Probe socket: none is handed on, each is refused.
    const uint64_t refusedBefore = finder.Refused();
    peer.To(prober, Envelope("ProbeMatches", "<w:RelatesTo>urn:uuid:not-ours</w:RelatesTo>",
                             "<d:ProbeMatches><d:ProbeMatch>" + Device("stranger") +
                                 "</d:ProbeMatch></d:ProbeMatches>"));
    peer.To(prober, "<<garbage");
    peer.To(prober, Envelope("Hello", "", "<d:Hello>" + Device("unicast-hello") + "</d:Hello>"));
    // ProbeNow: a second round at once (the interval is 10 s), and its answer.
    finder.ProbeNow();
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 2, "urn:uuid:cam-1"));
    EXPECT_EQ(ev.Count(WsdEvent::kProbeSent), 2u);
    EXPECT_EQ(finder.Refused() - refusedBefore, 3u);
    EXPECT_EQ(ev.Count(WsdEvent::kMatch, "urn:uuid:stranger"), 0u);
    EXPECT_EQ(ev.Count(WsdEvent::kHello), 0u);
    finder.Stop();
}

TEST_F(WsdFinder, HearsHelloAndByeOnTheGroupOnly) {
    CPeer peer;
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(L"127.0.0.1", ev.Callback()), 1);
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kProbeSent, 1));
    EXPECT_EQ(finder.GroupUnbound(), 0u);
    // Unicast to port 3702 is no announcement to the group.
    peer.To(Addr(kLocal, WSD_PORT),
            Envelope("Hello", "", "<d:Hello>" + Device("direct") + "</d:Hello>"));
    peer.ToGroup("not xml at all");
    peer.ToGroup(Envelope("Hello", "", "<d:Hello>" + Device("cam-2") + "</d:Hello>"));
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kHello, 1, "urn:uuid:cam-2"));
    peer.ToGroup(Envelope("Bye", "", "<d:Bye>" + Device("cam-2") + "</d:Bye>"));
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kBye, 1, "urn:uuid:cam-2"));
    EXPECT_EQ(ev.Count(WsdEvent::kHello), 1u);
    EXPECT_GE(finder.Refused(), 1u);  // the garbage
}

TEST_F(WsdFinder, ProbesOnTheIntervalAndStopsWithoutWaitingForIt) {
    CPeer peer;
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    // A hundred times faster clock (set before the finder's first wait is measured): the
    // rounds after the first come by themselves.
    zv::SetTimeScale(100);
    ASSERT_EQ(finder.Start(L"127.0.0.1", ev.Callback()), 1);
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kProbeSent, 3));
    zv::SetTimeScale(1);
    const size_t rounds = ev.Count(WsdEvent::kProbeSent);
    finder.ProbeNow();  // the wait now runs to the full interval of 10 s
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kProbeSent, rounds + 1));
    const auto t0 = std::chrono::steady_clock::now();
    finder.Stop();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(finder.IsRunning());
    // Far below the interval: a Stop that waited for it would take 10 s.
    EXPECT_LT(took, std::chrono::milliseconds(CWsdFinder::kProbeIntervalMs / 2));
    const size_t after = ev.Total();
    peer.ToGroup(Envelope("Hello", "", "<d:Hello>" + Device("late") + "</d:Hello>"));
    finder.Stop();  // a second Stop is harmless
    EXPECT_EQ(ev.Total(), after);
}

TEST_F(WsdFinder, GoesOnWithoutTheGroupAndRefusesNoAdapter) {
    // Someone holds 3702 without sharing it: probing still works.
    zv::socket_t holder = zv::OpenUdpSocket();
    sockaddr_in any = Addr("0.0.0.0", WSD_PORT);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    {
        Events ev;
        CWsdFinder finder;
        ASSERT_EQ(finder.Start(L"127.0.0.1", ev.Callback()), 1);
        EXPECT_EQ(finder.GroupUnbound(), 1u);
        ASSERT_TRUE(ev.WaitFor(WsdEvent::kProbeSent, 1));
    }
    zv::CloseSocket(holder);

    for (const wchar_t* bad : {L"10.9.9.9", L"not an address", L""}) {
        Events ev;
        CWsdFinder finder;
        EXPECT_EQ(finder.Start(bad, ev.Callback()), 0) << zv::WideToOem(bad);
        EXPECT_FALSE(finder.IsRunning());
    }
}

TEST_F(WsdFinder, ResolvesAnEndpointThatAnswersWithoutAddress) {
    CPeer peer(true);
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(L"127.0.0.1", ev.Callback()), 1);
    // The bare match is handed on where it came from; the Resolve's answer adds the port.
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 2, kPcEndpoint));
    std::vector<Seen> seen = ev.Of(WsdEvent::kMatch, kPcEndpoint);
    EXPECT_EQ(seen[0].ip, kLocal);
    EXPECT_EQ(seen[0].port, 0);
    EXPECT_EQ(seen[1].ip, kLocal);
    EXPECT_EQ(seen[1].port, 5357);
    const auto resolves = peer.Resolves();
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves[0].first, kPcEndpoint);

    // A ResolveMatches for a Resolve we never sent, and the answered one again: refused.
    const uint64_t refusedBefore = finder.Refused();
    const sockaddr_in prober = peer.LastProber();
    for (const std::string& id : {std::string("urn:uuid:not-ours"), resolves[0].second})
        peer.To(prober,
                Envelope("ResolveMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                         "<d:ResolveMatches>" + PcMatch("ResolveMatch", "http://127.0.0.1:9999/x") +
                             "</d:ResolveMatches>"));
    // The next round's match carries the known address at once, with no second Resolve.
    finder.ProbeNow();
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 3, kPcEndpoint));
    seen = ev.Of(WsdEvent::kMatch, kPcEndpoint);
    EXPECT_EQ(seen[2].port, 5357);
    EXPECT_EQ(finder.Refused() - refusedBefore, 2u);
    for (const Seen& s : seen) EXPECT_NE(s.port, 9999);
    EXPECT_EQ(peer.Resolves().size(), 1u);

    // A Hello without XAddrs is resolved too (this peer answers for its own endpoint only).
    peer.ToGroup(Envelope("Hello", "",
                          "<d:Hello><w:EndpointReference><w:Address>urn:uuid:pc-2</w:Address>"
                          "</w:EndpointReference></d:Hello>"));
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kHello, 1, "urn:uuid:pc-2"));
    EXPECT_EQ(ev.Of(WsdEvent::kHello, "urn:uuid:pc-2")[0].ip, kLocal);
    EXPECT_EQ(ev.Of(WsdEvent::kHello, "urn:uuid:pc-2")[0].port, 0);
    for (int i = 0; i < 100 && peer.Resolves().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(peer.Resolves().size(), 2u);
    EXPECT_EQ(peer.Resolves()[1].first, "urn:uuid:pc-2");
}
