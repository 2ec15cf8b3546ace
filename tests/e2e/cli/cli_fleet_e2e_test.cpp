// zarvon-cli's fleet commands end to end on loopback: watching a change take effect, One
// Key Set that avoids taken addresses, a box of cameras at one address brought in at
// once, and the CSV and JSON exports. The adapter is lo (127.0.0.1, 255.0.0.0).
#include <gtest/gtest.h>
#include <json/json.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include "../../core/camlist/csv_reader.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "cli_runner.h"

namespace {

// The child process gets only these two entries. The password matches the 123456 of StartFleet's
// cameras, so a camera with another password refuses the account.
const std::vector<std::string> kEnv = {"LC_ALL=C.UTF-8", "ZARVON_PASSWORD=123456"};

// Each test runs in a private network namespace where only lo is up. The CLI's broadcasts and the
// simulated responder meet there without touching any real network.
class CliFleet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The whole test process moves into the new namespace once per suite. lo starts down
        // there, so it is brought up. If either step fails, every test is skipped instead of
        // failing.
        s_bNamespace = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
    }
    void SetUp() override {
        if (!s_bNamespace) GTEST_SKIP() << "needs root for a private network namespace";
    }
    // Stopping the responder frees it before the next test's StartFleet starts another on the same
    // port.
    void TearDown() override { m_responder.Stop(); }

    // Cameras at the given addresses, all fixed, all admin/123456.
    void StartFleet(const std::vector<std::string>& ips) {
        // MakeFleet gives the cameras their MACs and defaults. Only the address and the DHCP flag
        // are overridden, so the addresses stay exactly as given.
        std::vector<camsim::SimCamera> cams = camsim::MakeFleet(ips.size());
        for (size_t i = 0; i < ips.size(); ++i) {
            cams[i].ip = ips[i];
            cams[i].dhcp = 0;
            m_fleet.Add(cams[i]);
        }
        ASSERT_EQ(m_responder.Start("0.0.0.0", DISCOVERY_CAMERA_PORT), 1);
    }
    camsim::SimCamera Cam(size_t i) {
        // A copy taken under Fleet::With, so it shows what the responder has applied by now.
        return m_fleet.With([i](std::vector<camsim::SimCamera>& c) { return c[i]; });
    }
    template <class F>
    void Change(size_t i, F f) {
        // The edit is made inside the fleet under With, so the responder sees it on its next
        // answer.
        m_fleet.With([&](std::vector<camsim::SimCamera>& c) { f(c[i]); });
    }
    std::string Mac(size_t i) {
        camsim::SimCamera c = Cam(i);
        // The six MAC bytes are read as an array for MacText, giving the same text the CLI prints.
        // Expected output can then be compared exactly.
        return zv::WideToUtf8(MacText(*reinterpret_cast<const uint8_t(*)[6]>(c.mac.data())));
    }

    static inline bool s_bNamespace = false;
    camsim::Fleet m_fleet;
    // Declared after m_fleet, so the fleet it refers to is built first.
    camsim::DiscoveryResponder m_responder{m_fleet};
};

// Camera 1 answers "Set success" but keeps its old settings. Verification then fails with exit 5
// after 2.5 s, while --no-verify skips the watch and exits 0.
TEST_F(CliFleet, SetIsVerifiedOnlyWhenTheCameraShowsTheNewSettings) {
    StartFleet({"127.0.10.1", "127.0.10.2"});
    Change(1, [](camsim::SimCamera& c) { c.ignoreSettings = true; });
    const struct {
        size_t nCam;
        std::vector<std::string> extra;
        int nExit;
        std::string strOut;
    } kCases[] = {
        {0, {}, 0, "Set success\nverified: " + Mac(0) + " at 127.0.10.1:8091\n"},
        {1,
         {},
         5,
         "Set success\nnot verified: " + Mac(1) + " not seen with the new settings within 2.5 s\n"},
        {1, {"--no-verify"}, 0, "Set success\n"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = {"set",    "--bind", "127.0.0.1",        Mac(c.nCam),
                                         "--port", "8091",   "--verify-seconds", "2.5"};
        // Every case shares the same set command; only the extra flags differ.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CliRun r = RunCli(args, kEnv);
        EXPECT_EQ(r.nExit, c.nExit) << r.strErr;
        EXPECT_EQ(r.strOut, c.strOut);
    }
    EXPECT_EQ(Cam(1).httpPort, 8080);  // it said yes and kept its port
}

// A stop request ends the command's waits at once and says what was left undone: the
// watch for an accepted change (not when its time is up), and the question of
// onekey --all (nothing sent).
TEST_F(CliFleet, StopRequestsEndTheWaitsAtOnce) {
    StartFleet({"127.0.10.1", "10.0.0.100"});
    Change(0, [](camsim::SimCamera& c) { c.ignoreSettings = true; });
    const struct {
        std::vector<std::string> args;
        std::string strShown;  // the signal comes once this is on the terminal
        std::string strStop;
    } kCases[] = {
        {{"set", "--bind", "127.0.0.1", Mac(0), "--port", "8091", "--verify-seconds", "60"},
         "Set success",
         "the settings were accepted; the camera was not looked for again"},
        {{"onekey", "--bind", "127.0.0.1", "--all", "--seconds", "2.5"},
         "[y/N]",
         "cancelled; nothing was sent"},
    };
    for (const auto& c : kCases) {
        bool bEcho = false;
        const auto t0 = std::chrono::steady_clock::now();
        // SIGINT is sent once strShown is on the terminal. The echo result is not checked here.
        CliRun r = RunCliOnTerminalSignalled(c.args, kEnv, c.strShown, SIGINT, bEcho);
        // The 30 s bound is well below the 60 s verify wait, so passing shows the signal ended the
        // wait.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << c.strStop;
        EXPECT_EQ(r.nExit, 1) << r.strOut;
        EXPECT_NE(r.strOut.find("zarvon-cli: stopped by SIGINT: " + c.strStop), std::string::npos)
            << r.strOut;
    }
    // The set case sent one request; the onekey case, stopped at its question, sent none.
    EXPECT_EQ(m_responder.SetRequests(), 1u) << "only the first command's request";
    EXPECT_EQ(Cam(1).ip, "10.0.0.100");
}

TEST_F(CliFleet, OneKeyProposesTheNextFreeAddressWhenTheRuleCollides) {
    // The rule gives 10.0.0.2 the address 127.0.0.2, which camera 1 has; .3 is free.
    StartFleet({"10.0.0.2", "127.0.0.2"});
    // --yes answers the confirmation, so the change is sent without a terminal.
    CliRun r = RunCli({"onekey", "--bind", "127.0.0.1", Mac(0), "--yes"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // Loopback is no link: nothing there can say whether the address is free.
    EXPECT_EQ(r.strErr,
              "zarvon-cli: Whether 127.0.0.3 is free on the network could not be checked.\n"
              "zarvon-cli: 127.0.0.2 is in use by another camera, the PC, the gateway or a DNS "
              "server; proposing the next free address 127.0.0.3\n");
    // The first line of stdout is the IP field of the settings sent.
    EXPECT_EQ(r.strOut.substr(0, r.strOut.find('\n')), "IP:             127.0.0.3");
    EXPECT_NE(r.strOut.find("verified: " + Mac(0) + " at 127.0.0.3:80\n"), std::string::npos)
        << r.strOut;
    EXPECT_EQ(Cam(0).ip, "127.0.0.3");
    EXPECT_EQ(Cam(1).ip, "127.0.0.2");
}

TEST_F(CliFleet, OneKeyAllBringsABoxOfCamerasAtOneAddressIntoFreeAddresses) {
    // Four new cameras at one factory address, one camera already in place at the
    // address the first would get, and one more that shares it with that camera.
    StartFleet(
        {"10.0.0.100", "10.0.0.100", "10.0.0.100", "10.0.0.100", "127.0.0.100", "127.0.0.100"});
    // Camera 3's password differs from the one in the environment, so it refuses the account and
    // stays where it is.
    Change(3, [](camsim::SimCamera& c) { c.pwd = "other"; });
    Change(4, [](camsim::SimCamera& c) { c.ip = "127.0.0.99"; });  // fine: left alone
    Change(5, [](camsim::SimCamera& c) { c.ip = "127.0.0.99"; });  // shares .99 with 4
    std::vector<std::string> plan = {
        Mac(0) + " 10.0.0.100 -> 127.0.0.100", Mac(1) + " 10.0.0.100 -> 127.0.0.101",
        Mac(2) + " 10.0.0.100 -> 127.0.0.102", Mac(3) + " 10.0.0.100 -> 127.0.0.103",
        Mac(4) + " 127.0.0.99 -> 127.0.0.104", Mac(5) + " 127.0.0.99 -> 127.0.0.105"};

    // The dry run prints the plan in no fixed order, so its lines are compared as sets and nothing
    // may be sent.
    CliRun dry =
        RunCli({"onekey", "--bind", "127.0.0.1", "--all", "--dry-run", "--seconds", "2.5"}, kEnv);
    ASSERT_EQ(dry.nExit, 0) << dry.strErr;
    std::set<std::string> lines;
    std::istringstream in(dry.strOut);
    for (std::string l; std::getline(in, l);) lines.insert(l);
    EXPECT_EQ(lines, std::set<std::string>(plan.begin(), plan.end())) << dry.strOut;
    EXPECT_EQ(m_responder.SetRequests(), 0u);

    CliRun r =
        RunCli({"onekey", "--bind", "127.0.0.1", "--all", "--yes", "--seconds", "2.5"}, kEnv);
    EXPECT_EQ(r.nExit, 1) << r.strErr;  // one camera refused the account
    lines.clear();
    std::istringstream out(r.strOut);
    for (std::string l; std::getline(out, l);) lines.insert(l);
    std::set<std::string> want;
    for (size_t i = 0; i < plan.size(); ++i)
        want.insert(plan[i] + (i == 3 ? " ERROR Incorrect username or password" : " verified"));
    EXPECT_EQ(lines, want) << r.strOut;
    const char* const where[] = {"127.0.0.100", "127.0.0.101", "127.0.0.102",
                                 "10.0.0.100",  "127.0.0.104", "127.0.0.105"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Cam(i).ip, where[i]) << i;
    // The new mask is lo's own, 255.0.0.0.
    EXPECT_EQ(Cam(0).mask, "255.0.0.0");
}

TEST_F(CliFleet, CsvAndJsonExportsParse) {
    StartFleet({"127.0.10.1", "127.0.10.2", "10.9.9.9", "10.9.9.9"});
    // Quotes and a comma in the name need CSV quoting to come back intact.
    Change(1, [](camsim::SimCamera& c) { c.name = "Hall \"B\", east"; });
    char path[] = "/tmp/cli-fleet-exportXXXXXX";
    // mkstemp makes a unique file. Only its path is needed, since the CLI writes to it by name.
    close(mkstemp(path));
    auto read = [&] {
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    CliRun r = RunCli(
        {"export", "--bind", "127.0.0.1", path, "--format", "json", "--seconds", "1.5"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    Json::Value arr;
    ASSERT_TRUE(Json::Reader().parse(read(), arr));
    ASSERT_EQ(arr.size(), 4u);

    r = RunCli({"export", "--bind", "127.0.0.1", path, "--format", "csv", "--seconds", "1.5"},
               kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    std::vector<std::vector<std::string>> rows = ReadCsv(read());
    // One header row plus a row for each of the four cameras.
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::string>& head = rows[0];
    std::vector<std::string> members = arr[0].getMemberNames();
    EXPECT_EQ(std::set<std::string>(head.begin(), head.end()),
              std::set<std::string>(members.begin(), members.end()));
    auto col = [&](const std::string& name) {
        return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    std::map<std::string, std::vector<std::string>> byMac;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), head.size());
        // Rows are keyed by MAC, so the export's row order does not matter.
        byMac[rows[i][col("mac")]] = rows[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        const std::vector<std::string>& row = byMac[Mac(i)];
        ASSERT_FALSE(row.empty()) << Mac(i);
        EXPECT_EQ(row[col("name")], Cam(i).name);
        EXPECT_EQ(row[col("ip")], Cam(i).ip);
        EXPECT_EQ(row[col("outside_subnet")], i >= 2 ? "true" : "false");
        EXPECT_EQ(row[col("address_conflict")], i >= 2 ? "true" : "false");
    }
    // An unknown format ends with exit code 2.
    r = RunCli({"export", "--bind", "127.0.0.1", path, "--format", "xls", "--seconds", "0"}, kEnv);
    EXPECT_EQ(r.nExit, 2);
    unlink(path);
}

}  // namespace
