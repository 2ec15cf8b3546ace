// zarvon-cli end to end against the simulated fleet: the test process moves into a
// network namespace of its own (only loopback, up), runs the fleet's discovery responder
// there and the command line as a child process, which inherits the namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/text_util.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "cli_runner.h"
#include "discovery/mode_class.h"
#include "zarvon_version.h"

namespace {

// Whether this tree (and so the zarvon-cli under test) is built with ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// The command line runs in a UTF-8 locale; this process builds its expected lines with the
// same 8-bit charset, whatever the environment that started the test says.
const bool kUtf8Locale = (setenv("LC_ALL", "C.UTF-8", 1), true);
const std::string kPwd = "123456";
const std::vector<std::string> kEnv = {"LC_ALL=C.UTF-8"};

std::vector<std::string> EnvWith(const std::string& extra) {
    std::vector<std::string> env = kEnv;
    env.push_back(extra);
    return env;
}

// A camera that answers searches but never a settings request.
class MuteCamera {
public:
    static constexpr uint8_t kMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x77};
    bool Start() {
        m_sock = socket(AF_INET, SOCK_DGRAM, 0);
        int on = 1;
        setsockopt(m_sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(DISCOVERY_CAMERA_PORT);
        if (bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~MuteCamera() {
        m_bStop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_sock >= 0) close(m_sock);
    }

private:
    void Run() {
        CameraParams p{};
        std::strcpy(p.szIP, "127.0.10.77");
        std::strcpy(p.szUid, "MUTE0001");
        std::strcpy(p.szVersion, "1.2.3.4");
        std::memcpy(p.byMacAddr, kMac, 6);
        p.nHttpPort = 80;
        uint8_t reply[SEARCH_RESP_SIZE] = {0x44, 0x48, 0x01, 0x08};
        std::memcpy(reply + 4, &p, sizeof p);
        while (!m_bStop) {
            pollfd fd{m_sock, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            uint8_t buf[1024];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n =
                recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n == SEARCH_REQ_SIZE && buf[2] == 0x01 && buf[3] == 0x01)
                sendto(m_sock, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }
    int m_sock = -1;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

class CliAgainstFleet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bNamespace = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
    }
    void SetUp() override {
        if (!s_bNamespace) GTEST_SKIP() << "needs root for a private network namespace";
        std::vector<camsim::SimCamera> cams = camsim::MakeFleet(4, kPwd);
        cams[0].reserved1 = 0x5A;
        for (size_t i = 0; i < cams[0].reserved2.size(); ++i)
            cams[0].reserved2[i] = static_cast<uint8_t>(0xA0 + i);
        cams[0].dns2 = "127.0.0.54";
        for (auto& c : cams) m_fleet.Add(c);
        m_original = cams;
        ASSERT_EQ(m_responder.Start("0.0.0.0", DISCOVERY_CAMERA_PORT), 1);
    }
    void TearDown() override { m_responder.Stop(); }

    camsim::SimCamera Camera(size_t i) {
        return m_fleet.With([i](std::vector<camsim::SimCamera>& c) { return c[i]; });
    }
    static std::string Mac(const camsim::SimCamera& c) {
        return zv::WideToUtf8(MacText(*reinterpret_cast<const uint8_t(*)[6]>(c.mac.data())));
    }

    static inline bool s_bNamespace = false;
    camsim::Fleet m_fleet;
    camsim::DiscoveryResponder m_responder{m_fleet};
    std::vector<camsim::SimCamera> m_original;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line + "\n");
    return out;
}

TEST_F(CliAgainstFleet, SearchPrintsEveryCameraAsExportLines) {
    CliRun r = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "1.5"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    std::vector<std::string> lines = Lines(r.strOut);
    ASSERT_EQ(lines.size(), 4u) << r.strOut;
    std::set<std::string> seen;
    for (size_t k = 0; k < lines.size(); ++k) {
        for (const camsim::SimCamera& c : m_original) {
            if (lines[k].find(Mac(c)) == std::string::npos) continue;
            CameraEntry e{};
            e.params = camsim::ParamsOf(c);
            e.nMode = ModeClassOf(e.params.szVersion, sizeof e.params.szVersion);
            CameraRow row = MakeCameraRow(e);
            // The export line's columns, aligned on a terminal: CJK names take two
            // columns a character, so the padding after them is shorter.
            std::wstring line = zv::Utf8ToWide(lines[k]);
            EXPECT_EQ(line.substr(0, 16),
                      PadRight(std::to_wstring(k + 1), 8) + PadRight(row.strMode, 8));
            EXPECT_EQ(line.substr(16, row.strName.size()), row.strName);
            for (const auto& [field, column] :
                 {std::pair{row.strIP, 36}, {row.strPort, 56}, {MacText(e.params.byMacAddr), 64}}) {
                size_t at = line.find(field, 16 + row.strName.size());
                ASSERT_NE(at, std::wstring::npos) << lines[k];
                EXPECT_EQ(DisplayColumns(line.substr(0, at)), static_cast<size_t>(column))
                    << lines[k];
            }
            EXPECT_EQ(line.substr(line.size() - 2), L"\r\n");
            seen.insert(Mac(c));
        }
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NE(r.strErr.find("Count:4"), std::string::npos);
}

TEST_F(CliAgainstFleet, SearchJsonCarriesEveryField) {
    CliRun r = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "1.5", "--json"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    Json::Value arr;
    ASSERT_TRUE(Json::Reader().parse(r.strOut, arr)) << r.strOut;
    ASSERT_TRUE(arr.isArray());
    ASSERT_EQ(arr.size(), 4u);
    const std::set<std::string> keys = {"mode",
                                        "name",
                                        "ip",
                                        "port",
                                        "mac",
                                        "uid",
                                        "version",
                                        "dhcp",
                                        "mask",
                                        "gateway",
                                        "dns1",
                                        "dns2",
                                        "outside_subnet",
                                        "address_conflict",
                                        "kind"};
    const char* const letters[] = {"T", "F", "C", "G"};  // the fleet cycles through the classes
    for (const Json::Value& v : arr) {
        std::vector<std::string> names = v.getMemberNames();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), keys);
        size_t i = 0;
        while (i < 4 && Mac(m_original[i]) != v["mac"].asString()) ++i;
        ASSERT_LT(i, 4u) << v["mac"].asString();
        const camsim::SimCamera& c = m_original[i];
        EXPECT_EQ(v["mode"].asString(), letters[i]);
        EXPECT_EQ(v["kind"].asString(), "vendor");
        EXPECT_EQ(v["name"].asString(), c.name);
        EXPECT_EQ(v["ip"].asString(), c.ip);
        EXPECT_EQ(v["port"].asInt(), c.httpPort);
        EXPECT_EQ(v["uid"].asString(), c.uid);
        EXPECT_EQ(v["version"].asString(), c.version);
        EXPECT_EQ(v["dhcp"].asInt(), c.dhcp);
        EXPECT_EQ(v["mask"].asString(), c.mask);
        EXPECT_EQ(v["gateway"].asString(), c.gateway);
        EXPECT_EQ(v["dns1"].asString(), c.dns1);
        EXPECT_EQ(v["dns2"].asString(), c.dns2);
        EXPECT_FALSE(v["outside_subnet"].asBool());  // all inside 127.0.0.0/8, all apart
        EXPECT_FALSE(v["address_conflict"].asBool());
    }
}

// A camera whose name carries terminal escapes, C1 and DEL controls, a code point above
// U+10FFFF, a surrogate and a right-to-left override: the listing stays valid UTF-8, the
// JSON parses strictly and the table shows the controls instead of obeying them.
TEST_F(CliAgainstFleet, RogueNameCannotBreakJsonOrDriveTheTerminal) {
    const std::string rogue =
        "\x1B[2J\x1B]0;owned\x07\xF4\x90\x80\x80\xED\xA0\x80\xC2\x9B"
        "31m\x7F"
        "end\xE2\x80\xAEgnp";
    m_fleet.With([&](std::vector<camsim::SimCamera>& c) { c[1].name = rogue; });
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    std::string bads;
    for (int i = 0; i < 7; ++i) bads += bad;

    CliRun json = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "1.5", "--json"}, kEnv);
    ASSERT_EQ(json.nExit, 0) << json.strErr;
    EXPECT_TRUE(zv::IsValidUtf8(json.strOut));
    for (unsigned char c : json.strOut) EXPECT_TRUE(c >= 0x20 ? c != 0x7F : c == '\n') << int(c);
    EXPECT_EQ(json.strOut.find("\xC2\x9B"), std::string::npos);
    Json::CharReaderBuilder strict;
    Json::CharReaderBuilder::strictMode(&strict.settings_);
    std::unique_ptr<Json::CharReader> reader(strict.newCharReader());
    Json::Value arr;
    std::string error;
    ASSERT_TRUE(
        reader->parse(json.strOut.data(), json.strOut.data() + json.strOut.size(), &arr, &error))
        << error << json.strOut;
    ASSERT_EQ(arr.size(), 4u);
    std::set<std::string> names;
    for (const Json::Value& v : arr) names.insert(v["name"].asString());
    EXPECT_EQ(names,
              (std::set<std::string>{m_original[0].name, m_original[2].name, m_original[3].name,
                                     "\x1B[2J\x1B]0;owned\x07" + bads +
                                         "\xC2\x9B"
                                         "31m\x7F"
                                         "end\xE2\x80\xAEgnp"}));

    CliRun table = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "1.5"}, kEnv);
    ASSERT_EQ(table.nExit, 0) << table.strErr;
    EXPECT_TRUE(zv::IsValidUtf8(table.strOut));
    for (unsigned char c : table.strOut)
        EXPECT_TRUE(c >= 0x20 ? c != 0x7F : c == '\r' || c == '\n');
    EXPECT_NE(table.strOut.find("^[[2J^[]0;owned^G" + bads + "M-^[31m^?end<U+202E>gnp"),
              std::string::npos)
        << table.strOut;
    for (size_t i : {0, 2, 3})
        EXPECT_NE(table.strOut.find(m_original[i].name), std::string::npos) << m_original[i].name;
}

// Every signal that can end the command at the password prompt gives the terminal its
// echo back; the stop signals take the clean path and say so.
TEST_F(CliAgainstFleet, SignalsAtThePasswordPromptRestoreTheTerminal) {
    const struct {
        int nSignal;
        int nExit;
    } cases[] = {
        {SIGINT, 1}, {SIGTERM, 1}, {SIGHUP, 1}, {SIGQUIT, 128 + SIGQUIT}, {SIGUSR1, 128 + SIGUSR1}};
    for (const auto& c : cases) {
        bool bEcho = false;
        CliRun r = RunCliOnTerminalSignalled(
            {"set", "--bind", "127.0.0.1", Mac(m_original[2]), "--port", "8082"}, kEnv,
            "Password: ", c.nSignal, bEcho);
        EXPECT_EQ(r.nExit, c.nExit) << c.nSignal << r.strOut;
        EXPECT_TRUE(bEcho) << c.nSignal;
        if (c.nExit == 1) {
            EXPECT_NE(r.strOut.find("stopped by SIG"), std::string::npos) << r.strOut;
        }
    }
    EXPECT_EQ(Camera(2).httpPort, m_original[2].httpPort);
}

TEST_F(CliAgainstFleet, SetReplacesOnlyTheGivenFields) {
    const camsim::SimCamera before = m_original[0];
    // Lower-case MAC accepted; Chinese messages with UTF-8 output.
    std::string mac = Mac(before);
    for (char& ch : mac) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    CliRun r = RunCli({"set", "--bind", "127.0.0.1", mac, "--name", "Hall 1", "--port", "8090",
                       "--password-stdin"},
                      {"LC_CTYPE=C.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"}, kPwd + "\n");
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    // Then the camera is watched for until it shows the new settings.
    EXPECT_EQ(r.strOut, "设置成功\nverified: " + Mac(before) + " at " + before.ip + ":8090\n");
    camsim::SimCamera after = Camera(0);
    EXPECT_EQ(after.name, "Hall 1");
    EXPECT_EQ(after.httpPort, 8090);
    ASSERT_EQ(after.lastSetBlock.size(), sizeof(CameraParams));
    CameraParams sent;
    std::memcpy(&sent, after.lastSetBlock.data(), sizeof sent);
    CameraParams expect = camsim::ParamsOf(before);
    std::memset(expect.szName, 0, sizeof expect.szName);
    std::strcpy(expect.szName, "Hall 1");
    expect.nHttpPort = 8090;
    std::strcpy(expect.szUser, "admin");
    std::strcpy(expect.szPwd, kPwd.c_str());
    EXPECT_EQ(std::memcmp(&sent, &expect, sizeof sent), 0);
    // Other cameras are untouched.
    EXPECT_TRUE(Camera(1).lastSetBlock.empty());
}

TEST_F(CliAgainstFleet, RefusalsAndSilenceFail) {
    MuteCamera mute;
    ASSERT_TRUE(mute.Start());
    const std::string target = Mac(m_original[1]);
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string strStdin;
        std::string strErr;
    } kCases[] = {
        {{"set", "--bind", "127.0.0.1", target, "--port", "1", "--password-stdin"},
         kEnv,
         "wrong\n",
         "zarvon-cli: ERROR Incorrect username or password\n"},
        {{"set", "--bind", "127.0.0.1", target, "--port", "1", "--user", "guest"},
         EnvWith("ZARVON_PASSWORD=guest"),
         "",
         "zarvon-cli: Lack of user rights  Lack\n"},
        {{"set", "--bind", "127.0.0.1", target, "--port", "1", "--password-stdin"},
         {"LC_CTYPE=C.UTF-8", "LANG=pl_PL.UTF-8"},
         "bad\n",
         "zarvon-cli: BŁĄD! Nieprawidłowa nazwa użytkownika lub hasło\n"},
        {{"set", "--bind", "127.0.0.1", "02:00:00:00:00:77", "--port", "1", "--timeout", "1.5"},
         EnvWith("ZARVON_PASSWORD=x"),
         "",
         "zarvon-cli: no answer from camera 02:00:00:00:00:77 within 1.5 s\n"},
    };
    for (const auto& c : kCases) {
        CliRun r = RunCli(c.args, c.env, c.strStdin);
        EXPECT_EQ(r.nExit, 1) << c.strErr;
        EXPECT_EQ(r.strErr, c.strErr);
        EXPECT_EQ(r.strOut, "");
    }
    EXPECT_EQ(Camera(1).httpPort, m_original[1].httpPort);
}

TEST_F(CliAgainstFleet, PasswordPromptOnATerminalDoesNotEcho) {
    CliRun r =
        RunCliOnTerminal({"set", "--bind", "127.0.0.1", Mac(m_original[2]), "--port", "8082"}, kEnv,
                         "Password: ", kPwd + "\n");
    EXPECT_EQ(r.nExit, 0) << r.strOut;
    EXPECT_NE(r.strOut.find("Set success"), std::string::npos) << r.strOut;
    EXPECT_EQ(r.strOut.find(kPwd), std::string::npos) << r.strOut;
    EXPECT_EQ(Camera(2).httpPort, 8082);
}

// Ctrl+Z at the prompt hands the shell a terminal that echoes; after fg, echo is off
// again before the prompt shows anew, so the password never appears.
TEST_F(CliAgainstFleet, SuspendedPromptGivesEchoBackAndTakesItAgainOnResume) {
    // ThreadSanitizer delivers a signal to its handler only once the interrupted call
    // returns, unless it counts the call as blocking, and its read() is not one of those:
    // the Ctrl+Z handler would run only after the password was typed, so the job never
    // stops at the prompt. The prompt itself stays covered by the test above.
    if (kThreadSanitizer) GTEST_SKIP() << "TSan holds SIGTSTP while the prompt sits in read()";
    JobStopEcho echo;
    CliRun r = RunCliSuspendedAtPrompt(
        {"set", "--bind", "127.0.0.1", Mac(m_original[2]), "--port", "8083"}, kEnv, "Password: ",
        kPwd + "\n", echo);
    ASSERT_TRUE(echo.bStopped) << r.strOut;
    EXPECT_TRUE(echo.bWhileStopped);
    EXPECT_FALSE(echo.bAfterResume);
    EXPECT_EQ(r.nExit, 0) << r.strOut;
    EXPECT_EQ(r.strOut.find(kPwd), std::string::npos) << r.strOut;
    EXPECT_EQ(Camera(2).httpPort, 8083);
}

TEST_F(CliAgainstFleet, OneKeyRefusesDhcpAndMovesAFixedCamera) {
    // Camera 3 is in DHCP mode: refused before anything is sent.
    ASSERT_EQ(m_original[3].dhcp, 1);
    CliRun r = RunCli({"onekey", "--bind", "127.0.0.1", Mac(m_original[3]), "--yes"},
                      EnvWith("ZARVON_PASSWORD=" + kPwd));
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr,
              "zarvon-cli: The network is not \"Fixed IP\", this operation could not be done.\n");
    // Declined at the question: nothing is sent either.
    r = RunCli({"onekey", "--bind", "127.0.0.1", Mac(m_original[1]), "--password-stdin"}, kEnv,
               "n\n" + kPwd + "\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(m_responder.SetRequests(), 0u);
    // Adapter lo (127.0.0.1, 255.0.0.0) and camera 127.0.10.2: the camera goes to 127.0.0.2.
    r = RunCli({"onekey", "--bind", "127.0.0.1", Mac(m_original[1]), "--password-stdin"}, kEnv,
               "y\n" + kPwd + "\n");
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(r.strOut.substr(0, r.strOut.find('\n')), "IP:             127.0.0.2");
    EXPECT_NE(r.strOut.find("Set success\n"), std::string::npos);
    camsim::SimCamera moved = Camera(1);
    EXPECT_EQ(moved.ip, "127.0.0.2");
    EXPECT_EQ(moved.mask, "255.0.0.0");
    EXPECT_EQ(moved.name, m_original[1].name);
    EXPECT_EQ(moved.httpPort, m_original[1].httpPort);
}

TEST_F(CliAgainstFleet, UsageNotFoundAndNoAdapterExitCodes) {
    const struct {
        std::vector<std::string> args;
        int nExit;
        int nErrLines = 1;
    } kCases[] = {
        // The adapter list's own note, then the command's.
        {{"search", "--adapter", "7", "--seconds", "0"}, 4, 2},
        {{"search", "--bind", "999.1.1.1"}, 2},
        {{"search", "--bind", "127.0.0.1", "--seconds", "x"}, 2},
        {{"set", "--bind", "127.0.0.1", "not-a-mac"}, 2},
        {{"set", "--bind", "127.0.0.1", "02:5A:56:00:00:00", "--ip", "1.2.3"}, 2},
        {{"set", "--bind", "127.0.0.1", "02:5A:56:00:00:00", "--dhcp", "2"}, 2},
        {{"set", "--bind", "127.0.0.1", "02:5A:56:00:00:99", "--seconds", "1"}, 3},
        {{"set", "--bind", "127.0.0.1", "02:5A:56:00:00:00", "--name", std::string(80, 'n')}, 2},
        {{"set", "--bind", "127.0.0.1", "02:5A:56:00:00:00", "--user", std::string(32, 'u')}, 2},
        {{"frobnicate"}, 2},
        {{}, 2},
    };
    for (const auto& c : kCases) {
        CliRun r = RunCli(c.args, EnvWith("ZARVON_PASSWORD=" + kPwd));
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.nExit, c.nExit) << joined << "\n" << r.strErr;
        EXPECT_EQ(std::count(r.strErr.begin(), r.strErr.end(), '\n'), c.nErrLines)
            << joined << r.strErr;
    }
    // No password from anywhere and no terminal: a usage error, nothing sent.
    CliRun r = RunCli({"set", "--bind", "127.0.0.1", "02:5A:56:00:00:00", "--port", "81"}, kEnv);
    EXPECT_EQ(r.nExit, 2);
    EXPECT_EQ(m_responder.SetRequests(), 0u);
}

TEST_F(CliAgainstFleet, AdaptersAndTheBindAddress) {
    // Loopback only: no adapter to offer, so a search without --bind has none to use.
    CliRun r = RunCli({"adapters", "--json"}, kEnv);
    EXPECT_EQ(r.nExit, 4);
    // The adapter list's own note goes to standard error too: standard output carries
    // only the JSON.
    EXPECT_EQ(r.strErr, "No Network Adapters Found on System.\r\nzarvon-cli: no network adapter\n");
    EXPECT_EQ(r.strOut, "");
    r = RunCli({"search", "--seconds", "0"}, kEnv);
    EXPECT_EQ(r.nExit, 4);

    // A veth pair in this test's own namespace: e0 with an address, e1 without.
    ASSERT_EQ(std::system("ip link add e0 type veth peer name e1 && "
                          "ip addr add 10.66.0.2/24 dev e0 && ip link set e1 up && "
                          "ip link set e0 up"),
              0);
    r = RunCli({"adapters", "--json"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    Json::Value arr;
    ASSERT_TRUE(Json::Reader().parse(r.strOut, arr)) << r.strOut;
    ASSERT_EQ(arr.size(), 2u) << r.strOut;  // no loopback
    EXPECT_EQ(arr[0]["description"].asString(), "e0 (veth)");
    EXPECT_EQ(arr[0]["ip"].asString(), "10.66.0.2");
    EXPECT_EQ(arr[0]["mask"].asString(), "255.255.255.0");
    EXPECT_EQ(arr[1]["description"].asString(), "e1 (veth)");
    EXPECT_EQ(arr[1]["ip"].asString(), "");
    // Adapter 0 (e0) is the default and searches.
    r = RunCli({"search", "--seconds", "1"}, kEnv);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    r = RunCli({"search", "--adapter", "1", "--seconds", "1"}, kEnv);
    EXPECT_EQ(r.nExit, 4);
    EXPECT_EQ(r.strErr, "zarvon-cli: adapter 1 (e1 (veth)) has no IPv4 address\n");
    std::system("ip link del e0");

    // An explicit local address searches like the adapter, loopback included; one this
    // machine does not have cannot be bound, which is a failure, not an empty list.
    r = RunCli({"search", "--bind", "127.0.0.1", "--seconds", "1"}, kEnv);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(Lines(r.strOut).size(), 4u);
    r = RunCli({"search", "--bind", "10.1.2.3", "--seconds", "1"}, kEnv);
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strErr, "zarvon-cli: cannot search from 10.1.2.3: the address cannot be bound\n");
    EXPECT_EQ(r.strOut, "");
}

TEST_F(CliAgainstFleet, ExportWritesTheSearchTable) {
    char path[] = "/tmp/cli-exportXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    CliRun r = RunCli({"export", "--bind", "127.0.0.1", path, "--seconds", "1.5"}, kEnv);
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    std::ifstream in(path, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    unlink(path);
    EXPECT_EQ(Lines(file.str()).size(), 4u);
    EXPECT_EQ(file.str().find("\r\n"), 84u + 0);  // first line: 84 columns, then CR LF
}

// The help a user reads before the first command: the version, the exit codes, where the
// adapter indices come from, and each command with its own options only.
TEST(CliHelp, ExplainsVersionExitCodesAndEachCommandsOwnOptions) {
    CliRun r = RunCli({"--version"}, kEnv);
    EXPECT_EQ(r.nExit, 0);
    EXPECT_EQ(r.strOut, "zarvon-cli " ZARVON_VERSION "\n");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> has, lacks;
    } kCases[] = {
        {{"--help"},
         {"Exit codes:", "  0  done", "  2  usage error", "  3  camera not found",
          "  4  no such adapter", "  5  set or onekey: accepted, but", "`zarvon-cli adapters`",
          "Usage: zarvon-cli "},
         {"build/"}},
        {{"set", "--help"}, {"--password-stdin", "--port"}, {"onekey", "--yes", "Exit codes"}},
        {{"onekey", "--help"}, {"--yes", "the first line with --yes"}, {"--port", "--online"}},
        {{"upgrade", "--help"},
         {"Exactly one of --online, --web FILE and --system FILE is required.", "--all",
          "--parallel"},
         {"onekey", "--port", "--time-scale"}},
    };
    for (const auto& c : kCases) {
        r = RunCli(c.args, kEnv);
        EXPECT_EQ(r.nExit, 0) << c.args[0];
        for (const std::string& s : c.has)
            EXPECT_NE(r.strOut.find(s), std::string::npos) << c.args[0] << ": " << s;
        for (const std::string& s : c.lacks)
            EXPECT_EQ(r.strOut.find(s), std::string::npos) << c.args[0] << ": " << s;
    }
}

}  // namespace
