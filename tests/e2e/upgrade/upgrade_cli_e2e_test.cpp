// zarvon-cli upgrade end to end: simulated cameras (discovery, web servers) and the
// firmware catalogue run in this process; the command runs as a child in its own mount
// namespace whose /etc/hosts maps the catalogue's build-time name to loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../core/upgrade/private_netns.h"
#include "base/clock.h"
#include "base/text_conv.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_types.h"
#include "web/catalogue_server.h"
#include "web/md5.h"
#include "web/web_servers.h"

namespace {

// The time scale of this process, set in SetUp and undone in TearDown, and the default
// --time-scale handed to the child. The simulated cameras and catalogue run on it, which is why
// fault delays given to them are multiplied by it.
constexpr double kScale = 50;
// The loopback address the catalogue server listens on. The hosts file written in SetUp maps
// CATALOGUE_HOST to it, so the child resolves the catalogue's build-time name to this process.
constexpr const char* kCatalogueIp = "127.0.9.1";

// The text of string id in table 0, as UTF-8. The child runs with LANG=C LC_ALL=C, and the tests
// find these texts in its output by plain substring or prefix match.
std::string En(int id) { return zv::WideToUtf8(LoadStrIn(0, id)); }

// exitCode stays -1 when the child did not exit normally, for example when it was killed after the
// 60 s deadline in RunCli.
struct Result {
    int exitCode = -1;
    std::string out, err;
};

// Runs the command line in a child; onOutput sees stdout so far and may signal the child.
// With bTerminal the child's standard output is a pseudo-terminal. scale: the child's time
// scale.
Result RunCli(const std::string& args, const std::string& stdinText, const std::string& hosts,
              const std::function<void(const std::string&, pid_t)>& onOutput = nullptr,
              bool bTerminal = false, int scale = static_cast<int>(kScale)) {
    // Bind-mounting the hosts file over /etc/hosts happens inside the mount namespace that unshare
    // -m creates, so only the child sees the mapping. exec replaces sh with the CLI, which keeps
    // pid the CLI's own, so signals sent from onOutput reach the command itself.
    std::string script = "mount --bind '" + hosts +
                         "' /etc/hosts && LANG=C LC_ALL=C ZARVON_PASSWORD=123456 exec '" +
                         UPGRADE_CLI + "' upgrade " + args + " --bind 127.0.0.1 --time-scale " +
                         std::to_string(scale);
    // in feeds the child's stdin, and out and err collect its stdout and stderr separately.
    int in[2], out[2], err[2];
    // ORing the three results gives a nonzero value if any pipe call returned -1.
    EXPECT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
    int master = -1;
    std::string slave;
    // grantpt and unlockpt must succeed before ptsname names the slave side the child opens.
    if (bTerminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master) | unlockpt(master), 0);
        slave = ptsname(master);
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        if (bTerminal) {
            // The slave is dup2'd onto out[1]'s descriptor number, so the dup2(out[1], 1) below
            // makes stdout the terminal. The out pipe then carries nothing, and its read end is
            // closed at 710.
            int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
            dup2(fd, out[1]);
            close(master);
        }
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Once duplicated, the original descriptors are closed so the child holds no pipe ends
        // beyond fds 0 to 2. Otherwise a read end could never report EOF.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // Reached only if exec fails; exit status 127 then shows up as exitCode 127.
        execl("/usr/bin/unshare", "unshare", "-m", "sh", "-c", script.c_str(), nullptr);
        _exit(127);
    }
    // The parent closes the child's ends. Closing in[1] right after the write gives the child EOF
    // on stdin, so an empty stdinText means the answer "no answer at all".
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A single write, not retried on a short count; (void)! keeps the unused-result warning quiet.
    if (!stdinText.empty()) (void)!write(in[1], stdinText.data(), stdinText.size());
    close(in[1]);
    Result r;
    if (bTerminal) {
        close(out[0]);
        // The n <= 0 branch at 722 treats that error exactly like EOF on a pipe, so a terminal run
        // ends the same way.
        out[0] = master;  // a terminal's master reports the child's end as an error
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // open counts the streams not yet at EOF. The loop ends when both are closed or when the 60 s
    // deadline passes.
    int open = 2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // The 100 ms poll timeout lets the deadline be checked even while the child writes
        // nothing.
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are read too, so the final read returns 0 or -1 and closes that
            // stream. Streams already closed have fd -1 and are skipped.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            // onOutput gets all stdout gathered so far, not only the new chunk. Callbacks
            // therefore search the accumulated text and keep their own flag so they signal only
            // once.
            if (i == 0 && onOutput) onOutput(r.out, pid);
        }
    }
    // Past the deadline the child is killed, so the waitpid below cannot block forever.
    if (open > 0) kill(pid, SIGKILL);
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Splits on '\n' only. A last line without a newline is still returned, and any '\r' stays inside
// its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
}

// Each test gets three simulated cameras with discovery and web servers, a catalogue, and a hosts
// file. SetUp's order matters: cameras are configured before fleet.Add, and the responder and web
// servers are built on the filled fleet.
class UpgradeCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset to 1 in TearDown.
        zv::SetTimeScale(kScale);
        // All three share the password that RunCli puts in ZARVON_PASSWORD, and all are set below
        // to fixed addresses, the same firmware and a 3000 ms restart.
        std::vector<camsim::SimCamera> cams = camsim::MakeFleet(3, "123456");
        for (camsim::SimCamera& c : cams) {
            c.dhcp = 0;
            c.version = "48.3.16.25";
            c.restartMs = 3000;
        }
        cams[1].dhcp = 1;
        cams[1].dhcpNextIp = "127.0.10.88";
        // Camera 2's password differs from the batch's, so every job on it fails to log in. Tests
        // that include it expect exit 1.
        cams[2].pwd = "not-the-batch-password";
        for (camsim::SimCamera& c : cams) fleet.Add(c);
        responder = std::make_unique<camsim::DiscoveryResponder>(fleet);
        // Start must return 1 here.
        ASSERT_EQ(responder->Start(), 1);
        web = std::make_unique<camsim::WebServers>(fleet);
        ASSERT_TRUE(web->Start());
        catalogue = std::make_unique<camsim::CatalogueServer>(kCatalogueIp, 808);
        catalogue->AddEntry("48.3.16.25", "48.3.16.26", "dl.example.invalid", "/fw/26.bin", true);
        ASSERT_TRUE(catalogue->Start());

        // mkstemp creates the file and its descriptor is closed at once; the path is then
        // rewritten through an ofstream.
        char tmpl[] = "/tmp/zarvon-upg-hosts-XXXXXX";
        close(mkstemp(tmpl));
        hosts = tmpl;
        std::ofstream(hosts) << "127.0.0.1 localhost\n"
                             << kCatalogueIp << " " << CATALOGUE_HOST << "\n";
    }
    // Each pointer is checked because a failed ASSERT in SetUp returns before later members are
    // created. Servers stop in reverse order of their start.
    void TearDown() override {
        if (catalogue) catalogue->Stop();
        if (web) web->Stop();
        if (responder) responder->Stop();
        std::remove(hosts.c_str());
        for (const std::string& f : files) std::remove(f.c_str());
        zv::SetTimeScale(1);
    }
    // The lambda returns the camera by value, so the result is a snapshot taken under the fleet's
    // With. Later state needs a fresh call.
    camsim::SimCamera Cam(size_t i) {
        return fleet.With([&](std::vector<camsim::SimCamera>& c) { return c[i]; });
    }
    // Uppercase, colon-separated form, the one the summaries are compared against with exact and
    // prefix matches.
    std::string Mac(size_t i) {
        camsim::SimCamera c = Cam(i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", c.mac[0], c.mac[1],
                      c.mac[2], c.mac[3], c.mac[4], c.mac[5]);
        return buf;
    }
    // The statuses the log lines stand for, in order; every line must carry the time
    // stamp and one of the known texts.
    static std::vector<int> LogStatuses(const std::string& out) {
        // Every stdout line of a single-camera run must be "YYYY-MM-DD HH:MM:SS: text". When a
        // line does not match, m is empty, the m.size() check skips it, and the line counts as
        // 999.
        static const std::regex stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: (.*)$");
        // Each pair gives a status and its string id. Texts match by prefix, so a line with a
        // version after the text still counts. There is no break, so a later matching entry wins
        // over an earlier one.
        const std::pair<int, int> texts[] = {{-1, 188}, {10, 184}, {29, 185}, {31, 186}, {28, 189},
                                             {3, 124},  {32, 170}, {33, 171}, {35, 173}, {36, 174},
                                             {38, 176}, {30, 187}, {34, 172}, {37, 175}, {39, 350},
                                             {40, 351}, {41, 480}, {500, 216}};
        std::vector<int> seen;
        for (const std::string& l : Lines(out)) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(l, m, stamp)) << l;
            int status = 999;
            for (auto [s, id] : texts)
                if (m.size() > 1 && m[1].str().rfind(En(id), 0) == 0) status = s;
            EXPECT_NE(status, 999) << l;
            seen.push_back(status);
        }
        return seen;
    }
    // The bytes are deterministic: byte i is (i*7+3) mod 256, for example byte 37 gives 262 mod
    // 256 = 6. md5 receives the digest of exactly these bytes, and the path is removed in
    // TearDown.
    std::string MakeFile(size_t n, std::string& md5) {
        char tmpl[] = "/tmp/zarvon-upg-cli-XXXXXX";
        close(mkstemp(tmpl));
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        std::ofstream(tmpl, std::ios::binary) << bytes;
        camsim::Md5 m;
        m.Update(bytes.data(), bytes.size());
        md5 = m.HexDigest();
        files.push_back(tmpl);
        return tmpl;
    }

    camsim::Fleet fleet;
    std::unique_ptr<camsim::DiscoveryResponder> responder;
    std::unique_ptr<camsim::WebServers> web;
    std::unique_ptr<camsim::CatalogueServer> catalogue;
    std::string hosts;
    std::vector<std::string> files;
};

TEST_F(UpgradeCliTest, OnlineUpgradeLogsEachStatusOnceAndSucceeds) {
    Result r = RunCli(Mac(0) + " --online", "", hosts);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::vector<int> seen = LogStatuses(r.out);
    // Once a second the log takes the status of that moment: the short statuses may
    // fall between two samples, the two-second ones and the restart wait never do.
    const std::vector<int> order = {-1, 10, 29, 31, 35, 36, 38};
    size_t at = 0;
    for (int s : seen) {
        while (at < order.size() && order[at] != s) ++at;
        EXPECT_LT(at, order.size()) << "status " << s << " out of order";
    }
    // Output is a pipe here, not a terminal, so each of these statuses must be logged exactly
    // once.
    for (int must : {10, 29, 31, 36, 38})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), must), 1) << must;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 38);
    EXPECT_NE(r.out.find(En(185) + " 48.3.16.25"), std::string::npos);
    EXPECT_NE(r.out.find(En(186) + " 48.3.16.26"), std::string::npos);
    // Exactly one download order, carrying the catalogue's server and file with port 80.
    EXPECT_EQ(Cam(0).downloadOrders,
              (std::vector<std::string>{"server=dl.example.invalid&port=80&file=/fw/26.bin"}));
}

TEST_F(UpgradeCliTest, OnATerminalCountingLinesAreRewrittenInPlace) {
    // The last true puts stdout on a pseudo-terminal.
    Result r = RunCli(Mac(0) + " --online", "", hosts, nullptr, true);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The restart wait's line is written again every second after a carriage return,
    // its count growing; the line is ended once, before the next status's line.
    std::regex refresh("\r(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: )" +
                       std::regex_replace(En(174), std::regex("[.]"), "\\.") + "(\\d+)");
    std::vector<int> counts;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), refresh);
         it != std::sregex_iterator(); ++it)
        counts.push_back(std::stoi((*it)[2].str()));
    // At least 20 rewrites, each with a larger count than the one before.
    ASSERT_GE(counts.size(), 20u) << r.out;
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    size_t last = r.out.rfind(En(174));
    size_t done = r.out.find(En(176));
    ASSERT_NE(done, std::string::npos);
    // Only one '\n' may lie between the last rewrite and the final text, so the rewrites used '\r'
    // and the line was ended once.
    EXPECT_LT(last, done);
    EXPECT_EQ(std::count(r.out.begin() + static_cast<long>(last),
                         r.out.begin() + static_cast<long>(done), '\n'),
              1)
        << "one line end between the last refresh and the final line";
    EXPECT_EQ(r.out.find(En(188)), r.out.rfind(En(188))) << "a plain status is written once";
}

TEST_F(UpgradeCliTest, SameVersionAsksAndNoStopsWithCancel) {
    // An entry whose target equals the camera's version. The cases expect the question (text 190
    // on stderr) unless --yes is given.
    catalogue->AddEntry("48.3.16.25", "48.3.16.25", "dl.example.invalid", "/fw/25.bin", false);
    struct Case {
        std::string flags, answer;
        int exitCode;
        int last;
        bool asked;
    } cases[] = {
        {"", "n\n", 1, 28, true},
        {"", "", 1, 28, true},  // no answer at all counts as no
        {"", "yes\n", 0, 38, true},
        {" --yes", "", 0, 38, false},
    };
    for (const Case& c : cases) {
        // Reset before each case, since an earlier case may have upgraded the camera or recorded
        // an order. newVersion equals the old version, so a run that goes through keeps the
        // version.
        fleet.With([](std::vector<camsim::SimCamera>& cams) {
            cams[0].downloadOrders.clear();
            cams[0].newVersion = "48.3.16.25";
            cams[0].version = "48.3.16.25";
        });
        Result r = RunCli(Mac(0) + " --online" + c.flags, c.answer, hosts);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.answer << r.out << r.err;
        std::vector<int> seen = LogStatuses(r.out);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.last) << c.answer;
        EXPECT_EQ(r.err.find(En(190)) != std::string::npos, c.asked) << r.err;
        // An order is sent only in the cases that reach the final status 38.
        EXPECT_EQ(Cam(0).downloadOrders.size(), c.last == 38 ? 1u : 0u);
    }
}

TEST_F(UpgradeCliTest, FileUploadsAndDhcpFollow) {
    std::string md5;
    std::string file = MakeFile(100000, md5);
    struct Case {
        size_t cam;
        const char* flag;
        const char* cgi;
        int counting;
    } cases[] = {
        {0, "--web", "upgrade_htmls.cgi", 33},
        // The DHCP camera comes back at 127.0.10.88; the live list leads the job there.
        {1, "--system", "upgrade_firmware.cgi", 36},
    };
    for (const Case& c : cases) {
        // The file path is quoted for sh; MakeFile paths hold no quote.
        Result r = RunCli(Mac(c.cam) + " " + c.flag + " '" + file + "'", "", hosts);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        std::vector<int> seen = LogStatuses(r.out);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.counting), 1)
            << "one line per status when not on a terminal";
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 38);
        EXPECT_EQ(Cam(c.cam).uploadCgi, c.cgi);
        EXPECT_EQ(Cam(c.cam).uploadMd5, md5);
    }
    // After its restart, camera 1 sits at its DHCP address; the job found it there.
    EXPECT_EQ(Cam(1).ip, "127.0.10.88");
}

TEST_F(UpgradeCliTest, FailuresExitOne) {
    // With a user the cameras do not know, the log ends on status 3.
    Result wrong = RunCli(Mac(0) + " --online --user nobody", "", hosts);
    EXPECT_EQ(wrong.exitCode, 1);
    std::vector<int> seen = LogStatuses(wrong.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 3);

    // The catalogue stays stopped for the rest of this test; the later --web run and the usage
    // check do not need it.
    catalogue->Stop();
    Result down = RunCli(Mac(0) + " --online", "", hosts);
    EXPECT_EQ(down.exitCode, 1);
    seen = LogStatuses(down.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 30);

    // The camera refuses the image in words that hold "ok" ("broken"): a failure.
    std::string md5;
    std::string file = MakeFile(5000, md5);
    fleet.With([](std::vector<camsim::SimCamera>& cams) {
        // The refusal holds the letters "ok" inside "broken", and the camera must still be judged
        // as refusing: status 34 and no restart.
        cams[0].refusalText = "var result=\"failed: image broken\";\r\n";
    });
    Result refused = RunCli(Mac(0) + " --web '" + file + "'", "", hosts);
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    seen = LogStatuses(refused.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 34);
    EXPECT_EQ(Cam(0).restarts, 0);

    // The MAC of no camera, with a 3 s search: exit 3. Below, --online together with --web is a
    // usage error, exit 2.
    Result absent = RunCli("02:00:00:00:00:99 --online --seconds 3", "", hosts);
    EXPECT_EQ(absent.exitCode, 3) << absent.err;
    Result usage = RunCli(Mac(0) + " --online --web /tmp/x.bin", "", hosts);
    EXPECT_EQ(usage.exitCode, 2) << usage.err;
}

// Nothing that did not upgrade the camera ends with exit 0: a camera that keeps its old
// firmware, a catalogue entry without a file (no order sent), a firmware file that is
// gone (told before any connection).
TEST_F(UpgradeCliTest, NotUpgradedIsNeverSuccess) {
    // The camera restarts but keeps its old firmware, so the run ends with status 39 and text 350
    // followed by the old version.
    fleet.With([](std::vector<camsim::SimCamera>& cams) { cams[0].newVersion = cams[0].version; });
    Result kept = RunCli(Mac(0) + " --online", "", hosts);
    EXPECT_EQ(kept.exitCode, 1) << kept.out << kept.err;
    std::vector<int> seen = LogStatuses(kept.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 39);
    EXPECT_NE(kept.out.find(En(350) + " 48.3.16.25"), std::string::npos) << kept.out;
    EXPECT_EQ(Cam(0).downloadOrders.size(), 1u);

    // An entry with an empty file: status 40, and the order count stays at the 1 left by the run
    // above.
    catalogue->AddEntry("48.3.16.25", "48.3.16.26", "dl.example.invalid", "", false);
    Result noFile = RunCli(Mac(0) + " --online", "", hosts);
    EXPECT_EQ(noFile.exitCode, 1) << noFile.out << noFile.err;
    seen = LogStatuses(noFile.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 40);
    EXPECT_EQ(Cam(0).downloadOrders.size(), 1u);  // none more

    // A missing firmware file is reported on stderr (text 352 and the path) before any job starts.
    // Nothing is logged, and the restart count and upload page stay untouched.
    const int restarts = Cam(0).restarts;
    Result gone = RunCli(Mac(0) + " --system /tmp/zarvon-no-such-firmware.bin", "", hosts);
    EXPECT_EQ(gone.exitCode, 1) << gone.out << gone.err;
    EXPECT_NE(gone.err.find(En(352) + " /tmp/zarvon-no-such-firmware.bin"), std::string::npos)
        << gone.err;
    EXPECT_TRUE(gone.out.empty()) << gone.out;  // no job, no log
    EXPECT_EQ(Cam(0).restarts, restarts);
    EXPECT_TRUE(Cam(0).uploadCgi.empty());
}

// --all: one job per camera, even when the camera is listed on two rows (it answered
// from two addresses during the search).
TEST_F(UpgradeCliTest, AllStartsOneJobPerCamera) {
    // The servers are stopped and rebuilt so they serve a fleet of four. The twin copies camera 0,
    // MAC included, at a fourth address, so the search lists that MAC twice.
    web->Stop();
    responder->Stop();
    camsim::SimCamera twin = Cam(0);
    twin.ip = camsim::AddressOf(3);
    fleet.Add(twin);
    responder = std::make_unique<camsim::DiscoveryResponder>(fleet);
    ASSERT_EQ(responder->Start(), 1);
    web = std::make_unique<camsim::WebServers>(fleet);
    ASSERT_TRUE(web->Start());
    Result r = RunCli("--all --online --seconds 3", "", hosts);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;  // camera 2 refuses the password
    int summaries = 0;
    // A summary line is MAC, address, text. Only the lines starting with camera 0's MAC are
    // counted, and there must be exactly one.
    static const std::regex summary("^([0-9A-F:]{17}) [0-9.]+ .*");
    for (const std::string& l : Lines(r.out))
        if (std::regex_match(l, summary) && l.rfind(Mac(0), 0) == 0) ++summaries;
    EXPECT_EQ(summaries, 1) << r.out;
    // Across both entries of the same MAC, exactly one download order.
    EXPECT_EQ(Cam(0).downloadOrders.size() + Cam(3).downloadOrders.size(), 1u) << r.out;
}

// An interrupt in the restart wait aborts the job and says so; the log (one camera) or
// the summary (a batch) ends with how each job ended, not with the wait it was cut in.
TEST_F(UpgradeCliTest, InterruptAbortsTheJobAndSaysSo) {
    struct Case {
        std::string args;
        // 0 means a single camera, checked by its log; otherwise the number of summary lines at
        // the end of stdout.
        size_t nSummaries;  // 0: one camera, its log
    } cases[] = {{Mac(0) + " --online", 0}, {Mac(0) + " " + Mac(1) + " --online", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The camera the case before left restarting (it took the order) is back and
        // starts over from the old version.
        auto restarting = [&] {
            return fleet.With([](std::vector<camsim::SimCamera>& cams) {
                bool any = false;
                for (camsim::SimCamera& cam : cams) any = any || cam.silent;
                return any;
            });
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (restarting() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(restarting());
        fleet.With([](std::vector<camsim::SimCamera>& cams) {
            for (camsim::SimCamera& cam : cams) cam.version = "48.3.16.25";
        });
        bool sent = false;
        // SIGINT is sent once, as soon as the restart-wait text 174 shows on stdout.
        Result r = RunCli(c.args, "", hosts, [&](const std::string& out, pid_t pid) {
            if (!sent && out.find(En(174)) != std::string::npos) {
                kill(pid, SIGINT);
                sent = true;
            }
        });
        EXPECT_TRUE(sent) << r.out;
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("upgrade aborted"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find(En(176)), std::string::npos) << "never reached the end";
        const std::vector<std::string> lines = Lines(r.out);
        // At least max(nSummaries, 1) lines, so the single-camera case has a log line to check.
        ASSERT_GE(lines.size(), std::max<size_t>(c.nSummaries, 1)) << r.out;
        if (c.nSummaries == 0) {
            EXPECT_EQ(LogStatuses(r.out).back(), UPG_STATUS_ABORTED) << r.out;
            continue;
        }
        // Each of the last nSummaries lines must end with text 480.
        for (size_t i = lines.size() - c.nSummaries; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].ends_with(" " + En(480))) << r.out;
    }
}

// SIGTERM and SIGHUP while an upload waits for the camera's answer (which takes 3 s to
// come): the job is aborted, the in-place progress line is ended and the command says why
// it stopped. The command runs in real time, so the answer's pause outlasts the signal's
// way by far.
TEST_F(UpgradeCliTest, TerminationMidUploadAbortsAndSaysSo) {
    std::string md5;
    std::string file = MakeFile(100000, md5);
    fleet.With([](std::vector<camsim::SimCamera>& c) {
        c[0].webFault = camsim::kFaultChunked;
        c[0].faultChunks = 2;
        // This process runs at scale 50 while the child runs at scale 1 (the last argument below).
        // 3000*50 in this process's units is the 3 s pause the test's comment states.
        c[0].faultDelayMs = static_cast<int>(3000 * kScale);  // this process runs scaled
    });
    // Both signals run the same scenario in turn, on a terminal, so the in-place progress line is
    // in use.
    for (int sig : {SIGTERM, SIGHUP}) {
        bool sent = false;
        Result r = RunCli(
            Mac(0) + " --system '" + file + "'", "", hosts,
            [&](const std::string& out, pid_t pid) {
                // The signal goes out once, when text 173 appears.
                if (!sent && out.find(En(173)) != std::string::npos) {
                    kill(pid, sig);
                    sent = true;
                }
            },
            true, 1);
        EXPECT_TRUE(sent) << r.out;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(std::string("stopped by ") + (sig == SIGTERM ? "SIGTERM" : "SIGHUP") +
                             ": upgrade aborted"),
                  std::string::npos)
            << r.err;
        ASSERT_FALSE(r.out.empty());
        // The last byte is '\n', so the progress line was ended before the command stopped.
        EXPECT_EQ(r.out.back(), '\n') << "the progress line is finished";
        EXPECT_EQ(r.out.find(En(176)), std::string::npos);
    }
}

TEST_F(UpgradeCliTest, BatchRunsInParallelAndSummarisesEachCamera) {
    // Three cameras, at most two jobs at once.
    Result r = RunCli(Mac(0) + " " + Mac(1) + " " + Mac(2) + " --online --parallel 2", "", hosts);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;  // one camera refused the password
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    std::vector<std::string> summary(lines.end() - 3, lines.end());
    // The summary follows the order of the command line. Camera 1 is listed at its DHCP address,
    // and camera 2 ends with text 124, paired with status 3 in LogStatuses' table.
    EXPECT_EQ(summary, (std::vector<std::string>{Mac(0) + " 127.0.10.1 " + En(176),
                                                 Mac(1) + " 127.0.10.88 " + En(176),
                                                 Mac(2) + " 127.0.10.3 " + En(124)}))
        << r.out;
    // Every log line names its camera before the time stamp.
    static const std::regex logLine("^([0-9A-F:]{17}) \\d{4}-\\d{2}-\\d{2} .*");
    // Every line before the three summary lines must be a log line starting with a MAC.
    for (size_t i = 0; i + 3 < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], logLine)) << lines[i];
    EXPECT_EQ(Cam(0).downloadOrders.size(), 1u);
    EXPECT_EQ(Cam(2).downloadOrders.size(), 0u);
}

// A camera the search never lists exits 3 in a batch as it does alone, while the found
// camera still upgrades; a failed job outranks it (exit 1).
TEST_F(UpgradeCliTest, BatchWithACameraNotFoundExitsThree) {
    // The MAC of no camera on the fleet.
    const std::string absent = "02:00:00:00:00:99";
    Result r = RunCli(Mac(0) + " " + absent + " --online --seconds 3", "", hosts);
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[lines.size() - 2], Mac(0) + " 127.0.10.1 " + En(176));
    // A camera not found gets "-" as its address.
    EXPECT_EQ(lines.back(), absent + " - not found");

    Result failed = RunCli(Mac(2) + " " + absent + " --online --seconds 3", "", hosts);
    // With camera 2 failing its login, exit 1 wins over the not-found exit 3.
    EXPECT_EQ(failed.exitCode, 1) << failed.out << failed.err;  // camera 2 refuses the password
}

TEST_F(UpgradeCliTest, BatchAsksTheSameVersionQuestionOnce) {
    catalogue->AddEntry("48.3.16.25", "48.3.16.25", "dl.example.invalid", "/fw/25.bin", false);
    Result r = RunCli(Mac(0) + " " + Mac(1) + " --online", "n\n", hosts);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // The question must appear on stderr exactly once for the whole batch.
    size_t first = r.err.find(En(190));
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(En(190), first + 1), std::string::npos) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    // After the "n" answer, both cameras end with text 189, paired with status 28 in LogStatuses'
    // table, and neither gets an order.
    EXPECT_EQ(lines[lines.size() - 2], Mac(0) + " 127.0.10.1 " + En(189));
    EXPECT_EQ(lines.back(), Mac(1) + " 127.0.10.2 " + En(189));
    EXPECT_TRUE(Cam(0).downloadOrders.empty());
    EXPECT_TRUE(Cam(1).downloadOrders.empty());
}

// Debian's lighttpd, a strict HTTP/1.1 server, serves camera 0's pages (shell CGI scripts
// that check the account like a camera) and the catalogue in place of the simulator's
// web servers; discovery still comes from the simulator.
class LighttpdTest : public UpgradeCliTest {
protected:
    void SetUp() override {
        // The base fixture's discovery responder stays; its web servers and catalogue are stopped
        // so lighttpd can take camera 0's address and port and the catalogue's address.
        UpgradeCliTest::SetUp();
        web->Stop();
        catalogue->Stop();
        char tmpl[] = "/tmp/zarvon-lighttpd-XXXXXX";
        root = mkdtemp(tmpl);
        const std::string src = LIGHTTPD_PAGES;
        const std::string www = root + "/www";
        std::string conf;
        {
            std::ifstream in(src + "/lighttpd.conf.in");
            std::stringstream ss;
            ss << in.rdbuf();
            conf = ss.str();
        }
        // Every occurrence of each placeholder in the template is replaced, not only the first.
        for (auto [key, value] : {std::pair<std::string, std::string>{"@ROOT@", root},
                                  {"@CAMERA@", Cam(0).ip},
                                  {"@PORT@", std::to_string(Cam(0).httpPort)},
                                  {"@CATALOGUE@", kCatalogueIp}})
            for (size_t at; (at = conf.find(key)) != std::string::npos;)
                conf.replace(at, key.size(), value);
        std::ofstream(root + "/lighttpd.conf") << conf;
        ASSERT_EQ(std::system(("mkdir -p '" + www + "/firmware/48.3.16.25' '" + root +
                               "/state' && cp '" + src + "'/*.cgi '" + src + "'/*.sh '" + www +
                               "/' && echo 48.3.16.25 > '" + root + "/state/version'")
                                  .c_str()),
                  0);
        std::ofstream(www + "/firmware/48.3.16.25/cn")
            << "{name:\"48.3.16.26\",download_server:\"dl.example.invalid\","
               "download_file:\"/fw/26.bin\"}";
        server = fork();
        if (server == 0) {
            // -D keeps lighttpd in the foreground, so server stays its pid for TearDown's SIGTERM
            // and waitpid.
            execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", (root + "/lighttpd.conf").c_str(),
                  nullptr);
            _exit(127);
        }
        ASSERT_TRUE(WaitListening()) << "lighttpd did not start; see " << root << "/error.log";
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        std::system(("rm -rf '" + root + "'").c_str());
        UpgradeCliTest::TearDown();
    }
    // Waits for lighttpd's camera socket to take connections.
    bool WaitListening() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(Cam(0).httpPort);
            inet_pton(AF_INET, Cam(0).ip.c_str(), &a.sin_addr);
            bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
            if (ok) return true;
            if (waitpid(server, nullptr, WNOHANG) == server) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // A file the scripts write under state/. It reads as empty when the file does not exist, as
    // with orders after a failed login.
    std::string State(const std::string& name) {
        std::ifstream in(root + "/state/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string root;
    pid_t server = -1;
};

TEST_F(LighttpdTest, StatusQueryOnlineAndFileUpgradesSucceed) {
    Result online = RunCli(Mac(0) + " --online", "", hosts);
    EXPECT_EQ(online.exitCode, 0) << online.out << online.err;
    std::vector<int> seen = LogStatuses(online.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 38);
    EXPECT_NE(online.out.find(En(185) + " 48.3.16.25"), std::string::npos) << "the status query";
    EXPECT_NE(online.out.find(En(186) + " 48.3.16.26"), std::string::npos) << "the catalogue";
    // The exact query recorded by the order script, including the type field and the credentials
    // the CLI sent.
    EXPECT_EQ(State("orders"),
              "server=dl.example.invalid&port=80&file=/fw/26.bin&type=0&user=admin&pwd=123456&"
              "loginuse=admin&loginpas=123456\n");

    std::string md5;
    std::string file = MakeFile(300000, md5);
    Result upload = RunCli(Mac(0) + " --system '" + file + "'", "", hosts);
    EXPECT_EQ(upload.exitCode, 0) << upload.out << upload.err;
    seen = LogStatuses(upload.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 38);
    std::string body = State("upload");
    camsim::Md5 m;
    // The upload is multipart: the image lies between the end of the part's headers and the
    // closing boundary line, and its digest must equal the file's.
    size_t start = body.find("\r\n\r\n") + 4;
    size_t end = body.rfind("\r\n----------");
    ASSERT_LT(start, end);
    m.Update(body.data() + start, end - start);
    EXPECT_EQ(m.HexDigest(), md5) << "the image arrived whole";
}

TEST_F(LighttpdTest, WrongPasswordAndAPageAnswering500Fail) {
    Result wrong = RunCli(Mac(0) + " --online --user nobody", "", hosts);
    EXPECT_EQ(wrong.exitCode, 1) << wrong.out << wrong.err;
    std::vector<int> seen = LogStatuses(wrong.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 3);
    EXPECT_EQ(State("orders"), "");

    // The upload page breaks: the script ends without a reply and lighttpd answers 500.
    std::ofstream(root + "/www/upgrade_firmware.cgi") << "exit 1\n";
    std::string md5;
    std::string file = MakeFile(5000, md5);
    Result broken = RunCli(Mac(0) + " --system '" + file + "'", "", hosts);
    EXPECT_EQ(broken.exitCode, 1) << broken.out << broken.err;
    seen = LogStatuses(broken.out);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 500);
    EXPECT_NE(broken.out.find(En(216) + " = 500"), std::string::npos) << broken.out;
    EXPECT_EQ(State("version"), "48.3.16.25\n");
}

}  // namespace
