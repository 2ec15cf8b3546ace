// zarvon-cli against our cameras and simulated ONVIF devices on one loopback: search
// lists both with their kind (as the protocol choice asks), the export's CSV carries the
// kind, and set never reaches a device by its MAC.
#include <gtest/gtest.h>
#include <json/json.h>
#include <net/if.h>
#include <sched.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "cli_runner.h"
#include "onvif_responder.h"

namespace {

const std::vector<std::string> kEnv = {"LC_ALL=C.UTF-8"};

class CliWithDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loopback carries the group's multicast only when told to: this namespace's own.
        s_bNamespace = unshare(CLONE_NEWNET) == 0 &&
                       std::system("ip link set lo up && ip link set lo multicast on && "
                                   "ip route replace 224.0.0.0/4 dev lo") == 0;
    }
    void SetUp() override {
        if (!s_bNamespace) GTEST_SKIP() << "needs root for a private network namespace";
        for (const camsim::SimCamera& c : camsim::MakeFleet(2, "123456")) m_fleet.Add(c);
        ASSERT_EQ(m_responder.Start("0.0.0.0", 8600), 1);
        m_onvif = std::make_unique<camsim::OnvifResponder>(
            camsim::MakeOnvifDevices(2, 1, "127.0.30.1", 8081));
        ASSERT_TRUE(m_onvif->Start(if_nametoindex("lo")));
    }
    void TearDown() override {
        if (m_onvif) m_onvif->Stop();
        m_responder.Stop();
    }

    static inline bool s_bNamespace = false;
    camsim::Fleet m_fleet;
    camsim::DiscoveryResponder m_responder{m_fleet};
    std::unique_ptr<camsim::OnvifResponder> m_onvif;
};

// Kind -> rows of that kind in a search's JSON.
std::map<std::string, std::vector<Json::Value>> ByKind(const std::string& text) {
    Json::Value arr;
    std::map<std::string, std::vector<Json::Value>> out;
    EXPECT_TRUE(Json::Reader().parse(text, arr)) << text;
    for (const Json::Value& v : arr) out[v["kind"].asString()].push_back(v);
    return out;
}

TEST_F(CliWithDevices, SearchListsWhatTheProtocolChoiceAsksWithItsKind) {
    const struct {
        std::vector<std::string> protocol;
        size_t nVendor, nOnvif;
    } cases[] = {{{}, 2, 2}, {{"--protocol", "all"}, 2, 2},
                 {{"--protocol", "vendor"}, 2, 0}, {{"--protocol", "wsd"}, 0, 2}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"search", "--bind", "127.0.0.1", "--seconds", "2",
                                         "--json"};
        args.insert(args.end(), c.protocol.begin(), c.protocol.end());
        CliRun r = RunCli(args, kEnv);
        const std::string what = c.protocol.empty() ? "default" : c.protocol[1];
        ASSERT_EQ(r.nExit, 0) << what << ": " << r.strErr;
        auto kinds = ByKind(r.strOut);
        // No kind beyond those asked for (looked at before the lookups below add any).
        EXPECT_EQ(kinds.size(), size_t(c.nVendor > 0) + size_t(c.nOnvif > 0)) << what;
        EXPECT_EQ(kinds["vendor"].size(), c.nVendor) << what << "\n" << r.strOut;
        EXPECT_EQ(kinds["onvif"].size(), c.nOnvif) << what << "\n" << r.strOut;
        for (const Json::Value& v : kinds["onvif"]) {
            bool bKnown = false;
            for (const camsim::OnvifDevice& d : m_onvif->Devices())
                bKnown = bKnown || (v["ip"].asString() == d.ip && v["name"].asString() == d.name &&
                                    v["port"].asInt() == d.port);
            EXPECT_TRUE(bKnown) << v.toStyledString();
        }
    }
    // The table shows the kind text.
    CliRun r = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "2", "--protocol", "wsd"},
                      kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_NE(r.strOut.find("ONVIF"), std::string::npos) << r.strOut;
    EXPECT_NE(r.strOut.find(m_onvif->Devices()[0].ip), std::string::npos) << r.strOut;
    EXPECT_EQ(RunCli({"search", "--protocol", "onvif"}, kEnv).nExit, 2);
}

TEST_F(CliWithDevices, ExportCsvCarriesTheKindAndSetNeverReachesADevice) {
    const std::string path = ::testing::TempDir() + "devices.csv";
    CliRun r = RunCli(
        {"export", "--bind", "127.0.0.1", "--format", "csv", path, "--seconds", "2"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    std::ifstream in(path);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header.substr(header.rfind(',') + 1), "kind\r");
    std::map<std::string, int> kinds;
    while (std::getline(in, line)) ++kinds[line.substr(line.rfind(',') + 1)];
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"onvif\r", 2}, {"vendor\r", 2}}));

    // A device's MAC is no camera of ours: not found, and nothing reached the device.
    std::string mac = m_onvif->Devices()[0].mac;
    for (char& ch : mac) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    r = RunCli({"set", "--bind", "127.0.0.1", mac, "--name", "x", "--seconds", "2",
                "--password-stdin"},
               kEnv, "123456\n");
    EXPECT_EQ(r.nExit, 3) << r.strErr;
    EXPECT_EQ(m_onvif->PageRequests(), 0u);
}

}  // namespace
