// The Linux source against real kernel interfaces: the test process moves into network
// and mount namespaces of its own, builds veth links, a bridge with a port, a down link
// and links without IPv4 there, with addresses and default routes, and puts a private
// resolv.conf in place.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "netinfo/linux_adapter_source.h"

namespace {

std::string MakeTempDir() {
    char dir[] = "/tmp/netinfo-testXXXXXX";
    return mkdtemp(dir) ? dir : "";
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Exists only in the private /run: files are written under /run only when it is there.
const char* const kPrivateMark = "/run/.netinfo-test-private";

const char* const kResolvConf =
    "# private\nsearch example.invalid\nnameserver 10.53.0.1\n"
    "nameserver fd00::53\n  nameserver   10.53.0.2  \nnameserver 10.53.0.3\n";

class LinuxSourceInNamespace : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Private namespaces for the rest of this process: nothing below can touch the
        // machine's own interfaces or files.
        s_why = "unshare";
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return;
        s_why = "private mounts";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        s_dir = MakeTempDir();
        WriteFile(s_dir + "/resolv.conf", kResolvConf);
        s_why = "bind-mounting resolv.conf";
        if (mount((s_dir + "/resolv.conf").c_str(), "/etc/resolv.conf", nullptr, MS_BIND,
                  nullptr) != 0)
            return;
        // A /run of this mount namespace's own: the DNS tests write the system's state
        // files at their real places there.
        s_why = "a private /run";
        if (mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0) return;
        WriteFile(kPrivateMark, "");
        const char* setup =
            "set -e; exec >/dev/null 2>&1;"
            "ip link set lo up;"
            "ip link add d0 type veth peer name d1; ip link set d0 address 02:00:00:aa:bb:cc;"
            "ip addr add 192.168.77.10/24 dev d0; ip addr add 10.9.0.5/16 dev d0;"
            "ip link set d1 up; ip link set d0 up;"
            "ip route add default via 192.168.77.1 dev d0;"
            "ip route add default via 192.168.77.2 dev d0 metric 200;"
            "ip link add v0 type veth peer name v1;"
            "ip link set dev v0 alias 'uplink to cams';"
            "ip addr add 172.20.0.1/30 dev v0; ip link set v0 up; ip link set v1 up;"
            "ip route add default metric 300 nexthop via 172.20.0.2 dev v0"
            "  nexthop via 192.168.77.3 dev d0;"
            "ip link add br0 type bridge; ip link add p0 type veth peer name p1;"
            "ip link set p0 master br0; ip addr add 10.77.0.1/24 dev br0;"
            "ip link set p0 up; ip link set p1 up; ip link set br0 up;"
            "ip link add dn0 type veth peer name dn1; ip addr add 10.88.0.1/24 dev dn0;"
            "ip tuntap add t1 mode tun;"
            // The carrier of a bridge comes up a moment after its port's.
            "for i in $(seq 100); do ip -br link show br0 | grep -q '^br0 *UP' && break;"
            "  sleep 0.05; done";
        s_why = "ip link/addr/route set-up";
        s_bReady = std::system(setup) == 0;
    }

    static void TearDownTestSuite() {
        if (s_dir.empty()) return;
        umount("/etc/resolv.conf");
        std::system(("rm -rf '" + s_dir + "'").c_str());
    }

    void SetUp() override {
        if (!s_bReady) GTEST_SKIP() << "needs root for private namespaces; failed at " << s_why;
    }

    static const NetCardEntry* Find(const std::vector<NetCardEntry>& v, const std::wstring& d) {
        for (const NetCardEntry& e : v)
            if (e.strDesc == d) return &e;
        return nullptr;
    }

    static inline bool s_bReady = false;
    static inline std::string s_dir;
    static inline const char* s_why = "";
};

TEST_F(LinuxSourceInNamespace, ListsUpWithIpv4FirstThenTheRestWithoutLoopbackOrPorts) {
    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo().GetNetCardList(list), 1);
    std::vector<std::wstring> descs;
    for (const NetCardEntry& e : list) descs.push_back(e.strDesc);
    // Up with IPv4 (d0, v0, br0), then the rest (no IPv4, or down), each in kernel order
    // (a veth peer is made before the named end). No lo; no p0, a port of br0.
    EXPECT_EQ(descs, (std::vector<std::wstring>{L"d0 (veth)", L"v0 (veth)", L"br0 (bridge)",
                                                L"d1 (veth)", L"v1 (veth)", L"p1 (veth)",
                                                L"dn1 (veth)", L"dn0 (veth)", L"t1 (TUN/TAP)"}));

    const NetCardEntry* d0 = Find(list, L"d0 (veth)");
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->strIP, L"192.168.77.10");
    EXPECT_EQ(d0->strMask, L"255.255.255.0");
    EXPECT_EQ(d0->strGateway, L"192.168.77.1");
    EXPECT_EQ(d0->strMac, L"020000AABBCC");
    // Every adapter gets the resolv.conf servers (IPv4 only, file order).
    EXPECT_EQ(d0->strDns1, L"10.53.0.1");
    EXPECT_EQ(d0->strDns2, L"10.53.0.2");

    const NetCardEntry* v0 = Find(list, L"v0 (veth)");
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(v0->strIP, L"172.20.0.1");
    EXPECT_EQ(v0->strMask, L"255.255.255.252");
    EXPECT_EQ(v0->strGateway, L"172.20.0.2");  // a hop of the multipath default route

    const NetCardEntry* dn0 = Find(list, L"dn0 (veth)");
    ASSERT_NE(dn0, nullptr);
    EXPECT_EQ(dn0->strIP, L"10.88.0.1");  // down: last group, address still shown
    const NetCardEntry* v1 = Find(list, L"v1 (veth)");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->strIP, L"");  // no IPv4: listed, and its address says so
    EXPECT_EQ(v1->strMac.size(), 12u);
}

TEST_F(LinuxSourceInNamespace, EveryInterfaceListsLoopbackAndPortsInKernelOrder) {
    std::unique_ptr<IAdapterSource> every = MakePlatformAdapterSource(true);
    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo(*every).GetNetCardList(list), 1);
    ASSERT_EQ(list.size(), 11u);  // 10 made here, and lo
    EXPECT_EQ(list[0].strDesc, L"lo");
    EXPECT_EQ(list[0].strIP, L"127.0.0.1");
    EXPECT_EQ(list[0].strMask, L"255.0.0.0");
    EXPECT_EQ(list[0].strMac, L"000000000000");
    EXPECT_EQ(list[0].nAddrLen, 6);
    EXPECT_NE(Find(list, L"p0 (veth)"), nullptr);
}

TEST_F(LinuxSourceInNamespace, DetailsHoldEveryAddressAndGateway) {
    CLinuxAdapterSource src;
    std::vector<AdapterRecord> recs;
    ASSERT_EQ(src.QueryAdapters(recs), 0);
    const AdapterRecord* d0 = nullptr;
    for (const AdapterRecord& r : recs)
        if (r.strAdapterName == "d0") d0 = &r;
    ASSERT_NE(d0, nullptr);
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(d0->vecIPMask,
              (std::vector<Pair>{{"192.168.77.10", "255.255.255.0"}, {"10.9.0.5", "255.255.0.0"}}));
    EXPECT_EQ(d0->vecGateway,
              (std::vector<std::string>{"192.168.77.1", "192.168.77.2", "192.168.77.3"}));
    EXPECT_TRUE(d0->bHaveCurrent);
    EXPECT_EQ(d0->strCurrentIP, "192.168.77.10");
    EXPECT_EQ(d0->nType, 6u);
    EXPECT_EQ(d0->nAddressLength, 6u);
    EXPECT_EQ(d0->bDhcpEnabled, 0u);  // configured, not leased
}

// Each step adds a source that comes before all earlier ones and expects its servers for
// d0; a source naming only loopback servers (a local stub) is passed over.
TEST_F(LinuxSourceInNamespace, DnsComesFromTheFirstSourceWithARealServer) {
    struct stat st {};
    ASSERT_EQ(stat(kPrivateMark, &st), 0) << "/run is not this test's own";
    const std::string d0 = std::to_string(if_nametoindex("d0"));
    const std::string nm = s_dir + "/nm";
    mkdir(nm.c_str(), 0755);
    for (const char* dir : {"/run/systemd", "/run/systemd/resolve", "/run/systemd/resolve/netif",
                            "/run/systemd/netif", "/run/systemd/netif/links",
                            "/run/systemd/netif/leases", "/run/NetworkManager"})
        mkdir(dir, 0755);
    LinuxSourcePaths paths;
    paths.strNmLeases = nm;  // the rest at the real places, in this namespace's own /run
    CLinuxAdapterSource src(paths);
    const struct {
        std::string path, text;
        std::vector<std::string> expect;
    } kSteps[] = {
        {s_dir + "/resolv.conf", "nameserver 127.0.0.53\noptions edns0\n", {}},
        {s_dir + "/resolv.conf", "nameserver 127.0.0.53\nnameserver 10.9.9.9\n", {"10.9.9.9"}},
        {"/run/NetworkManager/no-stub-resolv.conf", "nameserver 10.2.0.1\n", {"10.2.0.1"}},
        {"/run/systemd/resolve/resolv.conf",
         "nameserver 10.1.0.1\nnameserver 127.0.0.1\nnameserver 10.1.0.2\n",
         {"10.1.0.1", "10.1.0.2"}},
        {nm + "/internal-5f0c-d0.lease",
         "ADDRESS=10.3.0.9\nDNS=10.3.0.1 10.3.0.2\n",
         {"10.3.0.1", "10.3.0.2"}},
        {"/run/systemd/netif/leases/" + d0, "DNS=10.4.0.1\n", {"10.4.0.1"}},
        {"/run/systemd/netif/links/" + d0, "DNS=10.5.0.1 127.0.0.1\n", {"10.5.0.1"}},
        {"/run/systemd/resolve/netif/" + d0, "SERVERS=127.0.0.53\n", {"10.5.0.1"}},
        {"/run/systemd/resolve/netif/" + d0,
         "SERVERS=10.6.0.1#dns.example 10.6.0.2:53\n",
         {"10.6.0.1", "10.6.0.2"}},
    };
    for (const auto& step : kSteps) {
        WriteFile(step.path, step.text);
        std::vector<std::string> dns{"stale"};
        EXPECT_EQ(src.QueryDns(if_nametoindex("d0"), dns), 0) << step.path;
        EXPECT_EQ(dns, step.expect) << step.path;
    }
    // The adapters' fields: d0 its own servers, v0 (nothing per link) the upstream list.
    std::vector<NetCardEntry> list;
    ASSERT_EQ(CNetCardInfo(src).GetNetCardList(list), 1);
    const NetCardEntry* e0 = Find(list, L"d0 (veth)");
    const NetCardEntry* v0 = Find(list, L"v0 (veth)");
    ASSERT_TRUE(e0 && v0);
    EXPECT_EQ(e0->strDns1 + L" " + e0->strDns2, L"10.6.0.1 10.6.0.2");
    EXPECT_EQ(v0->strDns1 + L" " + v0->strDns2, L"10.1.0.1 10.1.0.2");

    WriteFile(s_dir + "/resolv.conf", kResolvConf);
    for (const auto& step : kSteps) unlink(step.path.c_str());
    // No source at all: no servers, and the query says it could not read any.
    paths.strResolvConf = s_dir + "/missing.conf";
    std::vector<std::string> dns;
    EXPECT_NE(CLinuxAdapterSource(paths).QueryDns(if_nametoindex("d0"), dns), 0);
    EXPECT_TRUE(dns.empty());
}

TEST(ParseDnsTexts, ServerListsAndResolvConf) {
    EXPECT_EQ(ParseResolvedServers("1.1.1.1 9.9.9.9#dns.quad9.net 8.8.8.8:53 ::1 fe80::1%2 x"),
              (std::vector<std::string>{"1.1.1.1", "9.9.9.9", "8.8.8.8"}));
    EXPECT_EQ(ParseResolvConf("nameserver 1.2.3.4\n#nameserver 5.5.5.5\nnameserver\n"
                              "options ndots:1\nnameserver 1.2.3.400\nnameserver 4.3.2.1"),
              (std::vector<std::string>{"1.2.3.4", "4.3.2.1"}));
}

}  // namespace
