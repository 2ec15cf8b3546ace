// The neighbour check on the simulated segment (tests/segment/segment.sh): the test runs
// in the PC's namespace, hosts added with add-host answer ARP for their address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "netinfo/neighbour_check.h"

namespace {

// Runs cmd through the shell with stderr merged into the output and returns everything it printed.
// pCode gets the exit status, or -1 when the command did not exit normally. If popen fails, the
// result is empty and pCode is left as it was.
std::string Shell(const std::string& cmd, int* pCode = nullptr) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    if (pCode) *pCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

in_addr Addr(const std::string& s) {
    in_addr a{};
    // If the text does not parse, inet_pton fails and the address stays all zeros.
    inet_pton(AF_INET, s.c_str(), &a);
    return a;
}

// Gives six upper-case hex pairs joined by colons; 17 characters plus the terminator fit the
// 18-byte buffer. This is the form that PcMac produces and that the MAC expectations are compared
// in.
std::string MacText(const uint8_t (&mac)[6]) {
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return buf;
}

// Turns each state into a name so that a failing EXPECT_STREQ prints readable states; any value
// other than free or taken reads as unknown.
const char* StateText(NeighbourState s) {
    switch (s) {
        case NeighbourState::kFree:
            return "free";
        case NeighbourState::kTaken:
            return "taken";
        default:
            return "unknown";
    }
}

class OnSegment : public ::testing::Test {
protected:
    // Needs root, so the test is skipped otherwise. Builds the segment in a fresh temporary
    // directory and keeps a descriptor to the starting network namespace so TearDown can return to
    // it.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to build the segment";
        char tmpl[] = "/tmp/zvnb.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        int rc = -1;
        std::string out = Shell("'" SEGMENT_SH "' up " + m_dir, &rc);
        // m_up is set before the assertion so that TearDown runs the down step only when the
        // segment was actually built.
        m_up = rc == 0;
        ASSERT_TRUE(m_up) << out;
        m_home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_home, 0);
    }
    void TearDown() override {
        // Moves back to the starting namespace first, because the shell commands below inherit the
        // caller's namespace and must run from where the segment was built.
        if (m_inPc) setns(m_home, CLONE_NEWNET);
        if (m_home >= 0) close(m_home);
        if (m_up) Shell("'" SEGMENT_SH "' down " + m_dir);
        if (!m_dir.empty()) Shell("rm -rf '" + m_dir + "'");
    }
    // A host answering nothing but ARP at ip; its MAC.
    std::string AddPrinter(const std::string& name, const std::string& ip) {
        int rc = -1;
        std::string out = Shell("'" SEGMENT_SH "' add-host " + m_dir + " " + name + " " + ip, &rc);
        EXPECT_EQ(rc, 0) << out;
        // add-host records the new host's MAC in segment.env under SEG_HOST_<name>_MAC.
        return Env("SEG_HOST_" + name + "_MAC");
    }
    std::string Env(const std::string& key) {
        std::ifstream env(m_dir + "/segment.env");
        std::string value;
        for (std::string line; std::getline(env, line);)
            if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
        return value;
    }
    // From here on this test runs on the PC.
    void EnterPc() {
        // The PC's namespace is the one named by SEG_PC under /run/netns; after setns, this thread
        // and the commands it starts use it.
        int fd = open(("/run/netns/" + Env("SEG_PC")).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(setns(fd, CLONE_NEWNET), 0);
        close(fd);
        m_inPc = true;
    }
    // The PC adapter's MAC (sysfs shows the namespace it is mounted in: read it there).
    std::string PcMac() {
        // Has to be called before EnterPc, since it reaches the PC through the script's exec.
        // resize(17) drops the trailing newline and upper-casing puts the value in MacText's form.
        std::string mac = Shell("'" SEGMENT_SH "' exec " + m_dir + " pc cat /sys/class/net/eth0/address");
        mac.resize(17);
        for (char& c : mac) c = static_cast<char>(toupper(c));
        return mac;
    }

    std::string m_dir;
    bool m_up = false, m_inPc = false;
    int m_home = -1;
};

TEST_F(OnSegment, EachAddressOfOneBatchGetsItsOwnAnswer) {
    const std::string printerMac = AddPrinter("printer", "10.0.0.60");
    const std::string pcMac = PcMac();
    EnterPc();
    struct Case {
        const char* ip;
        NeighbourState state;
        std::string mac;  // for a taken one
    } cases[] = {
        {"10.0.0.60", NeighbourState::kTaken, printerMac},
        {"10.0.0.61", NeighbourState::kFree, ""},
        {"10.0.0.5", NeighbourState::kTaken, pcMac},          // the PC itself
        {"192.168.1.10", NeighbourState::kUnknown, ""},      // not on the adapter's subnet
        {"10.0.0.0", NeighbourState::kUnknown, ""},          // the subnet's network address
        {"10.0.0.255", NeighbourState::kUnknown, ""},        // and its broadcast
    };
    std::vector<in_addr> targets;
    for (const Case& c : cases) targets.push_back(Addr(c.ip));
    // Answers come back one per target, in target order, so cases[i] lines up with got[i].
    std::vector<NeighbourAnswer> got = CheckNeighbours(Addr("10.0.0.5"), targets);
    ASSERT_EQ(got.size(), targets.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_STREQ(StateText(got[i].nState), StateText(cases[i].state)) << cases[i].ip;
        // Only a taken answer carries a MAC worth comparing.
        if (cases[i].state == NeighbourState::kTaken) {
            EXPECT_EQ(MacText(got[i].byMac), cases[i].mac) << cases[i].ip;
        }
    }
}

TEST_F(OnSegment, WithoutAnAdapterOrAnswerInTimeNothingIsDecided) {
    AddPrinter("printer", "10.0.0.60");
    EnterPc();
    const std::vector<in_addr> targets = {Addr("10.0.0.60"), Addr("10.0.0.61")};
    // No adapter has the address; loopback is no link.
    for (const char* adapter : {"10.0.0.99", "127.0.0.1"})
        for (const NeighbourAnswer& a : CheckNeighbours(Addr(adapter), targets))
            EXPECT_STREQ(StateText(a.nState), "unknown") << adapter;
    // Too short a wait for the kernel to give up on the free one: undecided, not free.
    std::vector<NeighbourAnswer> got = CheckNeighbours(Addr("10.0.0.5"), {Addr("10.0.0.62")}, 300);
    EXPECT_STREQ(StateText(got[0].nState), "unknown");
    // An empty batch gives an empty result.
    EXPECT_TRUE(CheckNeighbours(Addr("10.0.0.5"), {}).empty());
}

TEST_F(OnSegment, FiftyAddressesAtOnce) {
    // Three taken among fifty free ones, all in one batch.
    std::map<std::string, std::string> taken;
    for (int i : {110, 125, 149}) {
        std::string ip = "10.0.0." + std::to_string(i);
        taken[ip] = AddPrinter("p" + std::to_string(i), ip);
    }
    EnterPc();
    std::vector<in_addr> targets;
    for (int i = 100; i < 150; ++i) targets.push_back(Addr("10.0.0." + std::to_string(i)));
    auto t0 = std::chrono::steady_clock::now();
    // The whole batch goes out in one call, and its duration is printed for reference but not
    // asserted.
    std::vector<NeighbourAnswer> got = CheckNeighbours(Addr("10.0.0.5"), targets);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - t0)
                  .count();
    std::printf("neighbour check of %zu addresses: %lld ms\n", targets.size(),
                static_cast<long long>(ms));
    for (size_t i = 0; i < got.size(); ++i) {
        char ip[INET_ADDRSTRLEN];
        // The answer is turned back into text so it can be looked up in the map of taken
        // addresses, which is keyed by address text.
        inet_ntop(AF_INET, &targets[i], ip, sizeof ip);
        auto it = taken.find(ip);
        EXPECT_STREQ(StateText(got[i].nState), it == taken.end() ? "free" : "taken") << ip;
        if (it != taken.end()) {
            EXPECT_EQ(MacText(got[i].byMac), it->second) << ip;
        }
    }
}

}  // namespace
