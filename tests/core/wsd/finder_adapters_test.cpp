// The finder on a PC with two adapters, each a veth link to a host in a network namespace
// of its own (made inside the test's namespace): the Probe leaves only by the adapter the
// finder was started on, and Hello and Bye that come in on the other adapter are not taken.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../discovery/test_support.h"
#include "finder_support.h"

using namespace zv::wsd;
using namespace wsd_test;

namespace {

struct Link {
    const char* pc;    // the PC's adapter
    const char* host;  // the host at the link's other end
};
constexpr Link kLinks[2] = {{"10.71.0.1", "10.71.0.2"}, {"10.72.0.1", "10.72.0.2"}};

class WsdFinderTwoAdapters : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        const std::string tag = "zvwsd" + std::to_string(getpid());
        std::string cmd;
        for (int i = 0; i < 2; ++i) {
            m_ns[i] = tag + "h" + std::to_string(i);
            const std::string dev = "zvw" + std::to_string(i), ns = m_ns[i];
            cmd += "ip netns add " + ns + " && ip -n " + ns + " link set lo up && ip link add " +
                   dev + " type veth peer name eth0 netns " + ns + " && ip addr add " +
                   kLinks[i].pc + "/24 dev " + dev + " && ip link set " + dev + " up && ip -n " +
                   ns + " addr add " + kLinks[i].host + "/24 dev eth0 && ip -n " + ns +
                   " link set eth0 up && ";
        }
        ASSERT_EQ(std::system((cmd + "true").c_str()), 0);
        m_home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_home, 0);
    }
    void TearDown() override {
        // Removing a namespace removes its veth end, and with it the PC's end.
        for (const std::string& ns : m_ns)
            if (!ns.empty()) std::system(("ip netns del " + ns).c_str());
        if (m_home >= 0) close(m_home);
    }
    // A group member on host i's link, made in host i's namespace (a socket stays in the
    // namespace it was made in; setns moves only the thread that calls it).
    zv::socket_t HostMember(int i) {
        zv::socket_t s = zv::kNoSocket;
        std::thread t([&] {
            int fd = open(("/run/netns/" + m_ns[i]).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && setns(fd, CLONE_NEWNET) == 0) s = GroupMember(kLinks[i].host);
            if (fd >= 0) close(fd);
        });
        t.join();
        return s;
    }
    // The datagrams that come to s up to the first one holding text (that one last); all
    // that came within 5 s when none did.
    static std::vector<std::string> Until(zv::socket_t s, const std::string& text,
                                          sockaddr_in* from = nullptr) {
        std::vector<std::string> got;
        zv::CSocketWaiter w;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!(w.Wait(s, 100) & zv::CSocketWaiter::kReadable)) continue;
            got.push_back(Receive(s, from));
            if (got.back().find(text) != std::string::npos) break;
        }
        return got;
    }
    std::string m_ns[2];
    int m_home = -1;
};

}  // namespace

TEST_F(WsdFinderTwoAdapters, ProbesAndHearsOnlyTheChosenAdapter) {
    for (int chosen = 0; chosen < 2; ++chosen) {
        SCOPED_TRACE(kLinks[chosen].pc);
        const int other = 1 - chosen;
        // The routing table sends the group out of the other adapter: only the finder's own
        // choice of adapter gets its Probes onto the chosen link.
        ASSERT_EQ(
            std::system(("ip route replace 224.0.0.0/4 dev zvw" + std::to_string(other)).c_str()),
            0);
        zv::socket_t hosts[2] = {HostMember(0), HostMember(1)};
        ASSERT_NE(hosts[0], zv::kNoSocket);
        ASSERT_NE(hosts[1], zv::kNoSocket);
        // On the PC, a witness on the other adapter: it shows that the other link's
        // announcements do reach the PC.
        zv::socket_t witness = GroupMember(kLinks[other].pc);
        ASSERT_NE(witness, zv::kNoSocket);
        Events ev;
        CWsdFinder finder;
        const std::string ip = kLinks[chosen].pc;
        ASSERT_EQ(finder.Start(std::wstring(ip.begin(), ip.end()), ev.Callback()), 1);

        // The chosen link's host hears the whole round of Probes, from the adapter's address.
        sockaddr_in from{};
        for (size_t n = 0; n < std::size(kProbeTypes); ++n) {
            const std::vector<std::string> got = Until(hosts[chosen], "discovery/Probe<", &from);
            ASSERT_FALSE(got.empty()) << n;
            EXPECT_TRUE(IsProbe(got.back())) << n;
            EXPECT_EQ(from.sin_addr.s_addr, Addr(kLinks[chosen].pc, 0).sin_addr.s_addr);
        }
        // The other link's host hears the group (a datagram sent there from the PC after
        // the Probes have arrived) but no Probe before it.
        zv::socket_t sender = zv::OpenUdpSocket();
        const in_addr otherPc = Addr(kLinks[other].pc, 0).sin_addr;
        setsockopt(sender, IPPROTO_IP, IP_MULTICAST_IF, &otherPc, sizeof otherPc);
        const std::string marker = "after the probes";
        zv::SendDatagramTo(sender, marker.data(), marker.size(), Addr(WSD_GROUP, WSD_PORT));
        zv::CloseSocket(sender);
        EXPECT_EQ(Until(hosts[other], marker), std::vector<std::string>{marker});

        // Hello and Bye from both links; only the chosen link's are taken. The witness sees
        // the other's reach the PC first.
        const auto send = [](zv::socket_t s, const std::string& msg) {
            zv::SendDatagramTo(s, msg.data(), msg.size(), Addr(WSD_GROUP, WSD_PORT));
        };
        send(hosts[other], Announce("Hello", "other"));
        send(hosts[other], Announce("Bye", "other"));
        const std::vector<std::string> seen = Until(witness, "discovery/Bye<");
        ASSERT_GE(seen.size(), 2u);  // the marker, looped back, may come first
        EXPECT_EQ(seen[seen.size() - 2], Announce("Hello", "other"));
        EXPECT_EQ(seen.back(), Announce("Bye", "other"));
        send(hosts[chosen], Announce("Hello", "chosen"));
        send(hosts[chosen], Announce("Bye", "chosen"));
        ASSERT_TRUE(ev.WaitFor(WsdEvent::kBye, 1, "urn:uuid:chosen"));
        EXPECT_EQ(ev.Count(WsdEvent::kHello, "urn:uuid:chosen"), 1u);
        EXPECT_EQ(ev.Count(WsdEvent::kHello, "urn:uuid:other"), 0u);
        EXPECT_EQ(ev.Count(WsdEvent::kBye, "urn:uuid:other"), 0u);
        finder.Stop();
        for (zv::socket_t s : {hosts[0], hosts[1], witness}) zv::CloseSocket(s);
    }
}
