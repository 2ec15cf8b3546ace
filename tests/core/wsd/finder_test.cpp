// The finder against a small WS-Discovery peer written here from the wire description
// (finder_support.h): it hears Probes on the group, answers each with a unicast
// ProbeMatches, and announces Hello and Bye to the group; as a PC's responder it answers
// without XAddrs and resolves its endpoint on request. On Linux loopback carries the
// multicast (the fixture turns it on inside the test's own namespace); under Wine, which
// lists no loopback adapter, the adapter of the test's namespace does
// (ZARVON_TEST_ADAPTER_IP, scripts/test-windows.sh), its group datagrams looped back.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/text_conv.h"
#include "finder_support.h"
#ifndef _WIN32
#include "../discovery/test_support.h"
#endif

using namespace zv::wsd;
using namespace wsd_test;

namespace {

class WsdFinder : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        const char* ip = std::getenv("ZARVON_TEST_ADAPTER_IP");
        ASSERT_NE(ip, nullptr) << "run by scripts/test-windows.sh, which sets up the adapter";
        m_ip = ip;
        ASSERT_EQ(zv::StartSockets(), 0);
        m_bSockets = true;
#else
        REQUIRE_NAMESPACE();
        // Loopback carries no multicast until told to; this is the test's own namespace.
        ASSERT_EQ(std::system("ip link set lo multicast on && "
                              "ip route replace 224.0.0.0/4 dev lo"),
                  0);
        m_ip = "127.0.0.1";
#endif
        m_wip = std::wstring(m_ip.begin(), m_ip.end());
    }
    void TearDown() override {
        zv::SetTimeScale(1);
        if (m_bSockets) zv::StopSockets();
    }
    const char* Ip() const { return m_ip.c_str(); }
    std::string m_ip;
    std::wstring m_wip;
    bool m_bSockets = false;
};

}  // namespace

TEST_F(WsdFinder, ProbesEachTypeAndTakesOnlyAnswersToItsOwnProbes) {
    CPeer peer(Ip());
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(m_wip, ev.Callback()), 1);
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 1, "urn:uuid:cam-1"));
    EXPECT_EQ(ev.Count(WsdEvent::kProbeSent), 1u);
    const std::vector<std::string> want = {"dn:NetworkVideoTransmitter", "tds:Device",
                                           "wsdp:Device"};
    // The first answer may come before the peer has read the round's last Probe.
    EXPECT_EQ(peer.ProbeTypes(want.size()), want);
    // The probe leaves from the adapter's address, on a port of its own.
    const sockaddr_in prober = peer.LastProber();
    EXPECT_EQ(prober.sin_addr.s_addr, Addr(Ip(), 0).sin_addr.s_addr);
    EXPECT_NE(ntohs(prober.sin_port), WSD_PORT);

    // A ProbeMatches for a Probe we never sent, garbage and a Hello sent unicast to the
    // Probe socket: none is handed on, each is refused.
    const uint64_t refusedBefore = finder.Refused();
    peer.To(prober, Envelope("ProbeMatches", "<w:RelatesTo>urn:uuid:not-ours</w:RelatesTo>",
                             "<d:ProbeMatches><d:ProbeMatch>" + Device("stranger") +
                                 "</d:ProbeMatch></d:ProbeMatches>"));
    peer.To(prober, "<<garbage");
    peer.To(prober, Announce("Hello", "unicast-hello"));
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
    CPeer peer(Ip());
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(m_wip, ev.Callback()), 1);
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kProbeSent, 1));
    EXPECT_EQ(finder.GroupUnbound(), 0u);
    // Unicast to port 3702 is no announcement to the group.
    peer.To(Addr(Ip(), WSD_PORT), Announce("Hello", "direct"));
    peer.ToGroup("not xml at all");
    peer.ToGroup(Announce("Hello", "cam-2"));
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kHello, 1, "urn:uuid:cam-2"));
    peer.ToGroup(Announce("Bye", "cam-2"));
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kBye, 1, "urn:uuid:cam-2"));
    EXPECT_EQ(ev.Count(WsdEvent::kHello), 1u);
    EXPECT_GE(finder.Refused(), 1u);  // the garbage
}

TEST_F(WsdFinder, ProbesOnTheIntervalAndStopsWithoutWaitingForIt) {
    CPeer peer(Ip());
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    // A hundred times faster clock (set before the finder's first wait is measured): the
    // rounds after the first come by themselves.
    zv::SetTimeScale(100);
    ASSERT_EQ(finder.Start(m_wip, ev.Callback()), 1);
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
    peer.ToGroup(Announce("Hello", "late"));
    finder.Stop();  // a second Stop is harmless
    EXPECT_EQ(ev.Total(), after);
}

TEST_F(WsdFinder, GoesOnWithoutTheGroupAndRefusesNoAdapter) {
    // Someone holds 3702 without sharing it: probing still works.
    zv::socket_t holder = zv::OpenUdpSocket();
#ifdef _WIN32
    zv::SetSocketOption(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
#endif
    sockaddr_in any = Addr("0.0.0.0", WSD_PORT);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    {
        Events ev;
        CWsdFinder finder;
        ASSERT_EQ(finder.Start(m_wip, ev.Callback()), 1);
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

#ifndef _WIN32
// (Wine asks Linux for the buffer without privilege and gets the system's cap.)
TEST_F(WsdFinder, KeepsABurstThatCameWhileItWasBusy) {
    // The owner's callback holds the finder's thread while a burst of Hellos, far more than
    // the system's default receive buffer holds, reaches the group socket; once let go, the
    // finder hands on every one.
    constexpr size_t kBurst = 600;
    CPeer peer(Ip());
    ASSERT_TRUE(peer.Ok());
    std::mutex mu;
    std::condition_variable cv;
    bool held = false, busy = true;
    size_t hellos = 0;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(m_wip,
                           [&](const WsdEvent& ev) {
                               std::unique_lock<std::mutex> lk(mu);
                               if (ev.nKind == WsdEvent::kProbeSent && busy) {
                                   held = true;
                                   cv.notify_all();
                                   cv.wait(lk, [&] { return !busy; });
                               }
                               hellos += ev.nKind == WsdEvent::kHello;
                               cv.notify_all();
                           }),
              1);
    std::unique_lock<std::mutex> lk(mu);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return held; }));
    for (size_t i = 0; i < kBurst; ++i)
        peer.ToGroup(Announce("Hello", "burst-" + std::to_string(i)));
    busy = false;
    cv.notify_all();
    cv.wait_for(lk, std::chrono::seconds(5), [&] { return hellos == kBurst; });
    EXPECT_EQ(hellos, kBurst);
    lk.unlock();
    finder.Stop();
}
#endif

TEST_F(WsdFinder, ResolvesAnEndpointThatAnswersWithoutAddress) {
    CPeer peer(Ip(), true);
    ASSERT_TRUE(peer.Ok());
    Events ev;
    CWsdFinder finder;
    ASSERT_EQ(finder.Start(m_wip, ev.Callback()), 1);
    // The bare match is handed on where it came from; the Resolve's answer adds the port.
    ASSERT_TRUE(ev.WaitFor(WsdEvent::kMatch, 2, kPcEndpoint));
    std::vector<Seen> seen = ev.Of(WsdEvent::kMatch, kPcEndpoint);
    EXPECT_EQ(seen[0].ip, m_ip);
    EXPECT_EQ(seen[0].port, 0);
    EXPECT_EQ(seen[1].ip, m_ip);
    EXPECT_EQ(seen[1].port, 5357);
    const auto resolves = peer.Resolves();
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves[0].first, kPcEndpoint);

    // A ResolveMatches for a Resolve we never sent, and the answered one again: refused.
    const uint64_t refusedBefore = finder.Refused();
    const sockaddr_in prober = peer.LastProber();
    for (const std::string& id : {std::string("urn:uuid:not-ours"), resolves[0].second})
        peer.To(prober, Envelope("ResolveMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                                 "<d:ResolveMatches>" +
                                     PcMatch("ResolveMatch", "http://" + m_ip + ":9999/x") +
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
    EXPECT_EQ(ev.Of(WsdEvent::kHello, "urn:uuid:pc-2")[0].ip, m_ip);
    EXPECT_EQ(ev.Of(WsdEvent::kHello, "urn:uuid:pc-2")[0].port, 0);
    ASSERT_TRUE(peer.WaitForResolves(2));
    EXPECT_EQ(peer.Resolves()[1].first, "urn:uuid:pc-2");
}
