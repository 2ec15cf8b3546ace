// zarvon-cli on the simulated segment (tests/segment/segment.sh): the PC in a namespace of
// its own with two adapters, the cameras in others behind a bridge, every camera answering
// by broadcast. Each test builds a fresh segment inside this test's private namespace.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "segment_fixture.h"

namespace {

using namespace seg;

// A camera on the second bridge that keeps answering someone else's search there: its
// broadcast search replies to port 8601 reach the PC's second adapter, every 50 ms, for
// as long as it lives. Runs as a child process in the far namespace.
class ChattyNeighbour {
public:
    static constexpr const char* kMac = "02:00:00:00:0F:AA";
    explicit ChattyNeighbour(const std::string& netns) {
        m_pid = fork();
        if (m_pid != 0) return;
        int fd = open(("/run/netns/" + netns).c_str(), O_RDONLY);
        if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) _exit(1);
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        inet_pton(AF_INET, "10.1.0.101", &from.sin_addr);
        if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) _exit(1);
        to.sin_port = htons(8601);
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        uint8_t reply[516] = {0x44, 0x48, 0x01, 0x08};
        std::strcpy(reinterpret_cast<char*>(reply + 4), "10.1.0.101");
        const uint8_t mac[6] = {0x02, 0, 0, 0, 0x0F, 0xAA};
        std::memcpy(reply + 4 + 80, mac, 6);
        for (;;) {
            sendto(s, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            usleep(50000);
        }
    }
    ~ChattyNeighbour() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

TEST_F(OnSegment, SearchListsTheWholeSegmentAndNothingOfTheOtherAdapter) {
    std::vector<std::string> want = kInside;
    want.insert(want.end(), kOutside.begin(), kOutside.end());
    want.insert(want.end(), 3, kBoxIp);  // the box: three cameras, one address
    std::sort(want.begin(), want.end());
    ChattyNeighbour neighbour(EnvValue("SEG_FAR"));
    EXPECT_EQ(Ips(Search("--bind " + kPcIp)), want);
    // The same from adapter 0 (eth0) by an ordinary user: no privilege is needed.
    EXPECT_EQ(Ips(Search("", true)), want);
    // The second adapter hears its own bridge: the two cameras there and the neighbour,
    // whose broadcasts reach the PC all along but never count for the first adapter.
    std::map<std::string, Json::Value> other = Search("--bind " + kOtherPcIp);
    EXPECT_EQ(other.count(ChattyNeighbour::kMac), 1u);
    other.erase(ChattyNeighbour::kMac);
    EXPECT_EQ(Ips(other), (std::vector<std::string>{"10.1.0.101", "10.1.0.102"}));
}

TEST_F(OnSegment, OneKeySetMovesABoxCameraInWithTheAdaptersDns) {
    Json::Value adapter;
    for (const Json::Value& a : Parse(Cli("adapters --json").out))
        if (a["ip"].asString() == kPcIp) adapter = a;
    ASSERT_EQ(adapter["mask"].asString(), "255.255.255.0");
    ASSERT_FALSE(adapter["dns1"].asString().empty());

    Outcome r = Cli("onekey " + kBoxMacs[1] + " --yes --bind " + kPcIp);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Set success"), std::string::npos) << r.out;

    std::map<std::string, Json::Value> by = Search("--bind " + kPcIp);
    ASSERT_EQ(by.count(kBoxMacs[1]), 1u);
    const Json::Value& moved = by[kBoxMacs[1]];
    EXPECT_EQ(moved["ip"].asString().rfind("10.0.0.", 0), 0u) << moved["ip"].asString();
    EXPECT_NE(moved["ip"].asString(), kPcIp);
    for (const std::string& ip : kInside) EXPECT_NE(moved["ip"].asString(), ip);
    EXPECT_EQ(moved["mask"].asString(), adapter["mask"].asString());
    EXPECT_EQ(moved["gateway"].asString(), adapter["gateway"].asString());
    EXPECT_EQ(moved["dns1"].asString(), adapter["dns1"].asString());
    EXPECT_EQ(moved["dns2"].asString(), adapter["dns2"].asString());
    // Its box mates stay where they were.
    EXPECT_EQ(by[kBoxMacs[0]]["ip"].asString(), kBoxIp);
    EXPECT_EQ(by[kBoxMacs[2]]["ip"].asString(), kBoxIp);
}

TEST_F(OnSegment, SettingsAnsweredByBroadcastReportTheirResult) {
    // The camera is outside the PC's subnet: its answers can only come by broadcast.
    Outcome r = Cli("set " + kOutsideMac + " --name Gate --bind " + kPcIp);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Set success\nverified: " + kOutsideMac + " at 172.20.0.11:"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Search("--bind " + kPcIp)[kOutsideMac]["name"].asString(), "Gate");

    // A camera that says yes and changes nothing: accepted, not verified, exit 5.
    StartMoreCameras("box", "ignoring",
                     "--count 1 --first 400 --base 192.168.1.20 --mode fixed "
                     "--ignore-settings");
    const std::string ignoring = "02:5A:56:00:01:90";
    r = Cli("set " + ignoring + " --name Gate --verify-seconds 4 --bind " + kPcIp);
    EXPECT_EQ(r.code, 5) << r.out;
    EXPECT_NE(r.out.find("Set success\nnot verified: " + ignoring +
                         " not seen with the new settings within 4 s"),
              std::string::npos)
        << r.out;

    r = Shell("'" SEGMENT_SH "' exec-pc " + m_dir +
              " env -i LC_ALL=C.UTF-8 ZARVON_PASSWORD=wrong '" ZARVON_CLI "' set " + kOutsideMac +
              " --name Nope --bind " + kPcIp);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("ERROR Incorrect username or password"), std::string::npos) << r.out;
}

TEST_F(OnSegment, BatchUpgradeOfCamerasOnTheSegmentSummarisesEach) {
    // A fixed camera, one in DHCP mode that comes back from its restart elsewhere, and one
    // whose password is not the batch's.
    StartMoreCameras("cams", "locked",
                     "--count 1 --first 500 --base 10.0.0.120 --mode fixed "
                     "--password other");
    const std::string locked = "02:5A:56:00:01:F4";
    Outcome r = Cli("upgrade " + kFixedInsideMac + " " + kDhcpInsideMac + " " + locked +
                    " --online --yes --parallel 3 --time-scale 50 --bind " + kPcIp);
    EXPECT_EQ(r.code, 1) << r.out;
    // The summary, one line per camera in the order given, after the jobs' log lines.
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[lines.size() - 3], kFixedInsideMac + " 10.0.0.101 This upgrade is completed");
    EXPECT_EQ(lines[lines.size() - 2], kDhcpInsideMac + " 10.0.0.154 This upgrade is completed");
    EXPECT_EQ(lines.back().rfind(locked + " 10.0.0.120 ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("Incorrect username or password"), std::string::npos)
        << lines.back();

    // The catalogue on the gateway gave each camera its next version, and it took it.
    std::map<std::string, Json::Value> by = Search("--bind " + kPcIp);
    const struct {
        std::string mac, ip, version;
    } after[] = {{kFixedInsideMac, "10.0.0.101", "1.2.3.2"},
                 {kDhcpInsideMac, "10.0.0.154", "1.7.20.5"}};
    for (const auto& c : after) {
        EXPECT_EQ(by[c.mac]["version"].asString(), c.version) << c.mac;
        EXPECT_EQ(by[c.mac]["ip"].asString(), c.ip) << c.mac;
    }
}

TEST_F(OnSegment, OneKeyAllBringsTheBoxAndTheStraysInEachAtAFreeAddress) {
    Outcome r = Cli("onekey --all --yes --seconds 3 --bind " + kPcIp);
    ASSERT_EQ(r.code, 0) << r.out;
    // The box's three cameras and the two outside the subnet move; the six inside stay.
    std::map<std::string, std::string> movedTo;
    size_t unchanged = 0;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        char mac[18], from[16], to[16], word[16];
        if (std::sscanf(line.c_str(), "%17s %15s -> %15s %15s", mac, from, to, word) == 4) {
            EXPECT_STREQ(word, "verified") << line;
            movedTo[mac] = to;
        } else if (line.find(" unchanged") != std::string::npos) {
            ++unchanged;
        }
    }
    EXPECT_EQ(unchanged, kInside.size()) << r.out;
    std::set<std::string> taken(kInside.begin(), kInside.end());
    taken.insert({kPcIp, "10.0.0.1", "10.0.0.0", "10.0.0.255"});
    std::vector<std::string> movers = kBoxMacs;
    movers.insert(movers.end(), {kOutsideMac, "02:5A:56:00:00:65"});
    for (const std::string& mac : movers) {
        ASSERT_EQ(movedTo.count(mac), 1u) << mac << "\n" << r.out;
        EXPECT_EQ(movedTo[mac].rfind("10.0.0.", 0), 0u) << movedTo[mac];
        EXPECT_TRUE(taken.insert(movedTo[mac]).second) << movedTo[mac] << " given twice or taken";
    }
    // The search agrees, and flags nothing any more.
    std::map<std::string, Json::Value> by = Search("--bind " + kPcIp);
    for (const std::string& mac : movers) EXPECT_EQ(by[mac]["ip"].asString(), movedTo[mac]);
    for (const auto& [mac, c] : by) {
        EXPECT_FALSE(c["outside_subnet"].asBool()) << mac;
        EXPECT_FALSE(c["address_conflict"].asBool()) << mac;
    }
}

TEST_F(OnSegment, NoCameraIsMovedOntoAnAddressAPrinterAnswers) {
    // One Key Set's rule gives a box camera 10.0.0.10 (its own last number): a printer that
    // answers nothing but ARP sits there.
    const std::string printerIp = "10.0.0.10";
    Outcome added = Shell("'" SEGMENT_SH "' add-host " + m_dir + " printer " + printerIp);
    ASSERT_EQ(added.code, 0) << added.out;
    const std::string printerMac = EnvValue("SEG_HOST_printer_MAC");
    ASSERT_EQ(printerMac.size(), 17u);

    // A typed address the printer answers for is refused, naming it; nothing is sent.
    Outcome r = Cli("set " + kBoxMacs[0] + " --ip " + printerIp + " --mask 255.255.255.0 --bind " +
                    kPcIp);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(printerIp + " is in use by the device " + printerMac), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Set success"), std::string::npos) << r.out;

    r = Cli("onekey " + kBoxMacs[1] + " --yes --bind " + kPcIp);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(printerIp + " is in use by the device " + printerMac), std::string::npos)
        << r.out;
    std::map<std::string, Json::Value> by = Search("--bind " + kPcIp);
    const std::string moved = by[kBoxMacs[1]]["ip"].asString();
    EXPECT_EQ(moved.rfind("10.0.0.", 0), 0u) << moved;
    EXPECT_NE(moved, printerIp);
    EXPECT_EQ(by[kBoxMacs[0]]["ip"].asString(), kBoxIp);

    // The rest of the box and the strays: every planned address checked, none the printer's.
    r = Cli("onekey --all --yes --seconds 3 --bind " + kPcIp);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("-> " + printerIp + " "), std::string::npos) << r.out;
    by = Search("--bind " + kPcIp);
    std::set<std::string> ips;
    for (const auto& [mac, c] : by) {
        EXPECT_NE(c["ip"].asString(), printerIp) << mac;
        EXPECT_TRUE(ips.insert(c["ip"].asString()).second) << c["ip"].asString();
    }
    EXPECT_EQ(by[kBoxMacs[0]]["ip"].asString().rfind("10.0.0.", 0), 0u);
}

}  // namespace
