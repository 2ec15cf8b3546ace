// zarvon-cli's settings requests refuse what the window refuses, and count only the
// answer of the camera they went to: values checked before anything is sent, a
// neighbour's broadcast answer, late and duplicate answers in onekey --all, and a search
// that cannot bind. Loopback in a network namespace of the test's own, the simulated
// fleet (adapter lo, 127.0.0.1/8) and scripted cameras beside it.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "cli_runner.h"
#include "scripted_cameras.h"

namespace {

const std::string kPwd = "123456";
const std::vector<std::string> kEnv = {"LC_ALL=C.UTF-8", "ZARVON_PASSWORD=" + kPwd};

class CliChecks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bNamespace = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
    }
    void SetUp() override {
        if (!s_bNamespace) GTEST_SKIP() << "needs root for a private network namespace";
        // Fixed cameras at 127.0.10.1 and .2, mask 255.0.0.0.
        for (const camsim::SimCamera& c : camsim::MakeFleet(2, kPwd)) m_fleet.Add(c);
        ASSERT_EQ(m_responder.Start("0.0.0.0", DISCOVERY_CAMERA_PORT), 1);
    }
    void TearDown() override { m_responder.Stop(); }

    camsim::SimCamera Camera(size_t i) {
        return m_fleet.With([i](std::vector<camsim::SimCamera>& c) { return c[i]; });
    }
    std::string Mac(size_t i) {
        const camsim::SimCamera c = Camera(i);
        return zv::WideToUtf8(MacText(*reinterpret_cast<const uint8_t(*)[6]>(c.mac.data())));
    }

    static inline bool s_bNamespace = false;
    camsim::Fleet m_fleet;
    camsim::DiscoveryResponder m_responder{m_fleet};
};

std::vector<std::string> Set(const std::string& mac, std::vector<std::string> more) {
    std::vector<std::string> args = {"set", "--bind", "127.0.0.1", mac, "--seconds", "3"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A refused value is a usage error with the window's message, and nothing goes out: not
// cut, wrapped or clamped into something the camera takes.
TEST_F(CliChecks, ValuesTheWindowRefusesAreRefusedAndNothingIsSent) {
    const std::string mac = Mac(0);
    const std::string kHost =
        " cannot be given to a camera with the subnet mask 255.0.0.0: it is the subnet's "
        "network or broadcast address, or a loopback, multicast or reserved address.\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string strErr;
    } kCases[] = {
        {Set(mac, {"--port", "0"}), kEnv,
         "zarvon-cli: The HTTP port \"0\" is not a number from 1 to 65535.\n"},
        {Set(mac, {"--port", "81810"}), kEnv,
         "zarvon-cli: The HTTP port \"81810\" is not a number from 1 to 65535.\n"},
        {Set(mac, {"--port", ""}), kEnv,
         "zarvon-cli: The HTTP port \"\" is not a number from 1 to 65535.\n"},
        {Set(mac, {"--ip", "192.168.1.255", "--mask", "255.255.255.0"}), kEnv,
         "zarvon-cli: 192.168.1.255 cannot be given to a camera with the subnet mask "
         "255.255.255.0: it is the subnet's network or broadcast address, or a loopback, "
         "multicast or reserved address.\n"},
        {Set(mac, {"--ip", "192.168.1.300"}), kEnv,
         "zarvon-cli: \"192.168.1.300\" is not an IPv4 address: it needs four numbers from 0 "
         "to 255.\n"},
        // Without --mask the camera's own (255.0.0.0) decides, once it is found.
        {Set(mac, {"--ip", "10.255.255.255"}), kEnv, "zarvon-cli: 10.255.255.255" + kHost},
        {Set(mac, {"--ip", "10.0.0.0"}), kEnv, "zarvon-cli: 10.0.0.0" + kHost},
        {Set(mac, {"--mask", "255.0.255.0"}), kEnv,
         "zarvon-cli: \"255.0.255.0\" is not a usable subnet mask.\n"},
        {Set(mac, {"--gateway", "224.0.0.1"}), kEnv,
         "zarvon-cli: \"224.0.0.1\" is not an IPv4 address: it needs four numbers from 0 to "
         "255.\n"},
        {Set(mac, {"--port", "81", "--user", std::string(32, 'u')}), kEnv,
         "zarvon-cli: The account and the password may have at most 31 bytes each.\n"},
        {Set(mac, {"--port", "81"}), {"LC_ALL=C.UTF-8", "ZARVON_PASSWORD=" + std::string(32, 'p')},
         "zarvon-cli: The account and the password may have at most 31 bytes each.\n"},
        {Set(mac, {"--name", std::string(80, 'n')}), kEnv,
         "zarvon-cli: The name may have at most 79 bytes of UTF-8.\n"},
        // The plan (checked on the link, which loopback is not) comes before the account.
        {{"onekey", "--bind", "127.0.0.1", mac, "--yes", "--user", std::string(40, 'u')}, kEnv,
         "zarvon-cli: Whether 127.0.0.2 is free on the network could not be checked.\n"
         "zarvon-cli: The account and the password may have at most 31 bytes each.\n"},
    };
    for (const auto& c : kCases) {
        CliRun r = RunCli(c.args, c.env);
        EXPECT_EQ(r.nExit, 2) << c.strErr << r.strErr;
        EXPECT_EQ(r.strErr, c.strErr);
    }
    EXPECT_EQ(m_responder.SetRequests(), 0u);

    // The edges that are allowed go out as given.
    CliRun r = RunCli(Set(mac, {"--port", "65535", "--ip", "10.0.0.9", "--no-verify"}), kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    CameraParams sent;
    const camsim::SimCamera after = Camera(0);
    ASSERT_EQ(after.lastSetBlock.size(), sizeof sent);
    std::memcpy(&sent, after.lastSetBlock.data(), sizeof sent);
    EXPECT_EQ(sent.nHttpPort, 65535);
    EXPECT_EQ(zv::FieldText(sent.szIP), "10.0.0.9");
    EXPECT_EQ(zv::FieldText(sent.szMask), "255.0.0.0");
}

// A camera that takes any broadcast request answers "success" under its own MAC while
// ours refuses or stays silent: the command fails either way.
TEST_F(CliChecks, ANeighboursSuccessIsNotOurs) {
    // 0: ours, refusing after a while; 1: the neighbour, answering every request at once.
    ScriptedCamera ours = MakeScripted(1, "127.0.20.1", "255.0.0.0");
    ScriptedCamera neighbour = MakeScripted(2, "127.0.20.2", "255.0.0.0");
    neighbour.bAnswersAll = true;
    neighbour.answers = {{0, 1, SET_RESULT_OK}};
    ours.answers = {{400, 0, SET_RESULT_BAD_AUTH}};
    ScriptedCamera mute = MakeScripted(3, "127.0.20.3", "255.0.0.0");
    CScriptedCameras segment({ours, neighbour, mute});
    ASSERT_TRUE(segment.Start());
    const uint16_t nPortBefore = Camera(1).httpPort;

    const struct {
        std::string mac;
        std::vector<std::string> env;
        std::string strErr;
    } kCases[] = {
        {MacOf(ours), kEnv, "zarvon-cli: ERROR Incorrect username or password\n"},
        {MacOf(mute), kEnv,
         "zarvon-cli: no answer from camera " + MacOf(mute) + " within 1.5 s\n"},
        // A camera of the fleet refusing the password; the neighbour's answer races it.
        {Mac(1), {"LC_ALL=C.UTF-8", "ZARVON_PASSWORD=wrong"},
         "zarvon-cli: ERROR Incorrect username or password\n"},
    };
    for (const auto& c : kCases) {
        CliRun r = RunCli(Set(c.mac, {"--port", "8081", "--timeout", "1.5"}), c.env);
        EXPECT_EQ(r.nExit, 1) << c.mac << "\n" << r.strOut;
        EXPECT_EQ(r.strErr, c.strErr);
        EXPECT_EQ(r.strOut, "") << "no success shown";
    }
    EXPECT_EQ(segment.Requests(0), 1);
    EXPECT_EQ(segment.Requests(2), 1);
    EXPECT_EQ(Camera(1).httpPort, nPortBefore);
}

// onekey --all sends one request after another: the first camera's answer, coming after
// its wait or again as a duplicate, lands while the second camera (which never answers)
// waits, and must not be taken for the second camera's.
TEST_F(CliChecks, OneKeyAllNeverCreditsAnAnswerToTheNextCamera) {
    const struct {
        const char* what;
        ScriptedAnswer first[2];
        const char* strFirstResult;
    } kCases[] = {
        {"late", {{2500, 0, SET_RESULT_OK}, {2500, 0, SET_RESULT_OK}}, "no answer"},
        {"duplicate", {{0, 0, SET_RESULT_OK}, {800, 0, SET_RESULT_OK}}, "accepted"},
    };
    for (const auto& c : kCases) {
        // Outside lo's subnet, so both are moved: 10.0.0.5 -> 127.0.0.5, 10.0.0.6 -> 127.0.0.6.
        ScriptedCamera first = MakeScripted(5, "10.0.0.5");
        ScriptedCamera second = MakeScripted(6, "10.0.0.6");
        first.answers = {c.first[0], c.first[1]};
        CScriptedCameras segment({first, second});
        ASSERT_TRUE(segment.Start());
        CliRun r = RunCli({"onekey", "--bind", "127.0.0.1", "--all", "--yes", "--seconds", "1.5",
                           "--timeout", "1.5", "--no-verify"},
                          kEnv);
        EXPECT_EQ(r.nExit, 1) << c.what << "\n" << r.strErr;
        const std::string a = MacOf(first) + " 10.0.0.5 -> 127.0.0.5 ";
        const std::string b = MacOf(second) + " 10.0.0.6 -> 127.0.0.6 ";
        EXPECT_NE(r.strOut.find(a + c.strFirstResult), std::string::npos) << c.what << r.strOut;
        EXPECT_NE(r.strOut.find(b + "no answer from camera " + MacOf(second) + " within 1.5 s\n"),
                  std::string::npos)
            << c.what << "\n" << r.strOut;
        EXPECT_EQ(segment.Requests(0), 1) << c.what;
        EXPECT_EQ(segment.Requests(1), 1) << c.what;
    }
}

// A search bound to an address this machine does not have finds nothing because its
// socket cannot be set up: said so, not "not found".
TEST_F(CliChecks, ASearchThatCannotBindSaysSo) {
    const std::string kErr = "zarvon-cli: cannot search from 10.1.2.3: the address cannot be bound\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "--bind", "10.1.2.3", Mac(0), "--port", "81",
                                   "--seconds", "1"},
          std::vector<std::string>{"export", "--bind", "10.1.2.3", "/dev/null", "--seconds", "1"}}) {
        CliRun r = RunCli(args, kEnv);
        EXPECT_EQ(r.nExit, 1) << args[0];
        EXPECT_EQ(r.strErr, kErr) << args[0];
    }
    CliRun r = RunCli({"set", "--bind", "10.1.2.3", Mac(0), "--port", "81", "--seconds", "1"},
                      {"LANG=pl_PL.UTF-8", "LC_CTYPE=C.UTF-8", "ZARVON_PASSWORD=" + kPwd});
    EXPECT_EQ(r.strErr, "zarvon-cli: nie można szukać z 10.1.2.3: nie można powiązać tego adresu\n");
    EXPECT_EQ(m_responder.SetRequests(), 0u);
}

}  // namespace
