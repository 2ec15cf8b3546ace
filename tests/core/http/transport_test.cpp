// CCgiSock and CCgiOper against simulated cameras over real loopback sockets.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <thread>

#include "base/clock.h"
#include "camsim_fixture.h"
#include "http/cgi_oper.h"
#include "http/cgi_sock.h"
#include "http/json_handle.h"

using camsim::SimCamera;
using Clock = std::chrono::steady_clock;

// Each test calls Start once with its cameras before anything else: they go into the fleet and the
// web servers serve them from there. Cam(i) returns a copy taken through the fleet's With
// accessor, so it shows what the servers recorded or changed since, such as upload fields or a new
// address after a restart.
class Transport : public ::testing::Test {
protected:
    void Start(std::vector<SimCamera> cams) {
        for (SimCamera& c : cams) m_fleet.Add(c);
        m_web = std::make_unique<camsim::WebServers>(m_fleet);
        ASSERT_TRUE(m_web->Start());
    }
    SimCamera Cam(size_t i) {
        return m_fleet.With([&](std::vector<SimCamera>& v) { return v[i]; });
    }
    static std::string Url(const SimCamera& c, const std::string& cgi,
                           const std::string& pwd = "123456") {
        std::string base =
            "http://" + c.ip + (c.httpPort == 80 ? "" : ":" + std::to_string(c.httpPort));
        std::string sep = cgi.find('?') == std::string::npos ? "?" : "&";
        return base + "/" + cgi + sep + "user=admin&pwd=" + pwd + "&loginuse=admin&loginpas=" + pwd;
    }
    // The get_status body the camera sends, read once over a clean connection.
    std::string StatusBody(const SimCamera& c) {
        CCgiSock s;
        EXPECT_EQ(s.SendCgiCmd(Url(c, "get_status.cgi"), 5), 1);
        return s.m_strReply;
    }

    camsim::Fleet m_fleet;
    std::unique_ptr<camsim::WebServers> m_web;
};

// After a one-piece reply, m_nContentLen is the body size, m_szRecvBuf still starts with the raw
// status line, and the socket is back at kNoSocket.
TEST_F(Transport, TextReplyInOneChunk) {
    Start({TestCam("127.0.10.1", 81)});
    CCgiSock s;
    ASSERT_EQ(s.SendCgiCmd(Url(Cam(0), "get_status.cgi"), 5), 1);
    EXPECT_EQ(s.m_nRetVal, RET_OK);
    EXPECT_TRUE(s.m_strReply.starts_with("var alias=\"cam\";\r\n")) << s.m_strReply;
    EXPECT_NE(s.m_strReply.find("var sys_ver=\"48.1.2.3\";"), std::string::npos);
    EXPECT_EQ(s.m_nContentLen, static_cast<int>(s.m_strReply.size()));
    EXPECT_TRUE(std::string(s.m_szRecvBuf).starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(s.m_hSocket, zv::kNoSocket);
}

// Two chunks 250 ms apart: at least 240 ms must pass, 10 ms below the delay for timer slack, and
// the joined body must equal the one from the fault-free camera.
TEST_F(Transport, TextReplyInSeveralDelayedChunksIsJoined) {
    SimCamera slow = TestCam("127.0.10.3");
    slow.webFault = camsim::kFaultChunked;
    slow.faultChunks = 2;
    slow.faultDelayMs = 250;
    Start({TestCam("127.0.10.2"), slow});
    std::string whole = StatusBody(Cam(0));
    CCgiSock s;
    auto t0 = Clock::now();
    ASSERT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 5), 1);
    EXPECT_GE(MsSince(t0), 240);
    EXPECT_EQ(s.m_nRetVal, RET_OK);
    EXPECT_EQ(s.m_strReply, whole);
}

// setFault changes the running second camera between requests, and one CCgiSock is reused
// throughout. Each section therefore also shows that nothing from the previous reply survives a
// failure.
TEST_F(Transport, TextRepliesAreReadAsHttp) {
    Start({TestCam("127.0.10.4"), TestCam("127.0.10.5")});
    std::string whole = StatusBody(Cam(0));
    auto setFault = [&](int f) {
        m_fleet.With([&](std::vector<SimCamera>& v) { v[1].webFault = f; });
    };
    CCgiSock s;

    // No Content-Length: the body runs until the camera closes, and is whole.
    setFault(camsim::kFaultNoLength);
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 2), 1);
    EXPECT_EQ(s.m_nRetVal, RET_OK);
    EXPECT_EQ(s.m_strReply, whole);
    // With no header to give it, m_nContentLen is the count of body bytes read.
    EXPECT_EQ(s.m_nContentLen, static_cast<int>(whole.size()));

    // Peer closes mid-body: half a reply is no answer.
    setFault(camsim::kFaultCloseMidReply);
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 2), 0);
    EXPECT_EQ(s.m_nRetVal, RET_RECV_FAILED);
    EXPECT_EQ(s.m_strReply, "");

    // Over 10 KiB: read to its end, the buffer keeps what fits, still a success.
    setFault(camsim::kFaultLargeBody);
    // m_nContentLen counts every byte read while m_strReply keeps under 10240, and the last byte
    // of m_szRecvBuf stays zero, so the buffer remains a terminated string.
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 2), 1);
    EXPECT_GT(s.m_nContentLen, 10240);
    EXPECT_TRUE(s.m_strReply.starts_with(whole));
    EXPECT_LT(s.m_strReply.size(), 10240u);
    EXPECT_EQ(s.m_szRecvBuf[sizeof s.m_szRecvBuf - 1], 0);

    // Closed inside the header: no status line and header, code 8, and at once.
    setFault(camsim::kFaultShortReply);
    // Under 2 s against a 3 s time-out: the close ends the wait, though the code reported is still
    // the reply time-out's.
    auto t0 = Clock::now();
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 3), 0);
    EXPECT_EQ(s.m_nRetVal, RET_REPLY_TIMEOUT);
    EXPECT_LT(MsSince(t0), 2000);
    EXPECT_EQ(s.m_strReply, "");

    // A reset ends the request at once with its code.
    setFault(camsim::kFaultReset);
    t0 = Clock::now();
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(1), "get_status.cgi"), 3), 0);
    EXPECT_EQ(s.m_nRetVal, RET_RECV_FAILED);
    EXPECT_LT(MsSince(t0), 2000);
}

// Each piece comes within 100 ms, so no single 1 s wait ever expires. The request must still end
// between 1.9 s and 4 s, about twice the 1 s time-out.
TEST_F(Transport, DripFeedingServerIsCutAtTwiceTheTimeout) {
    SimCamera drip = TestCam("127.0.10.20");
    drip.webFault = camsim::kFaultDrip;
    drip.faultDelayMs = 100;  // never silent for a whole second
    Start({drip});
    CCgiSock s;
    auto t0 = Clock::now();
    EXPECT_EQ(s.SendCgiCmd(Url(drip, "get_status.cgi"), 1), 0);
    EXPECT_EQ(s.m_nRetVal, RET_REPLY_TIMEOUT);
    EXPECT_GE(MsSince(t0), 1900);
    EXPECT_LT(MsSince(t0), 4000);
}

// The connect is refused at once, yet the request waits out the 1 s time-out (at least 950 ms),
// reports RET_CONNECT_TIMEOUT and leaves the socket closed.
TEST_F(Transport, RefusedConnectionWaitsOutTheTimeout) {
    SimCamera off = TestCam("127.0.10.6");
    off.webFault = camsim::kFaultRefuse;
    Start({off, TestCam("127.0.10.18")});
    CCgiOper op;
    int code = 0, len = 0;
    auto t0 = Clock::now();
    EXPECT_EQ(op.ExecCgiCmd(Url(off, "get_status.cgi"), 1, code, len), 0);
    EXPECT_EQ(code, RET_CONNECT_TIMEOUT);
    EXPECT_GE(MsSince(t0), 950);
    EXPECT_LT(MsSince(t0), 3000);
    EXPECT_EQ(op.m_CgiSock.m_hSocket, zv::kNoSocket);

    // A query that fails before its reply must not read the previous reply as its own.
    std::vector<std::wstring> values;
    // The first query fills values from the fault-free camera. After the second fails, values must
    // still hold that answer and nothing more.
    ASSERT_EQ(op.GetCgiParams(Url(Cam(1), "get_status.cgi"), 5, {L"sys_ver"}, values, code, len),
              1);
    EXPECT_EQ(op.GetCgiParams(Url(off, "get_status.cgi"), 1, {L"sys_ver"}, values, code, len), 0);
    EXPECT_EQ(code, RET_CONNECT_TIMEOUT);
    EXPECT_EQ(values, std::vector<std::wstring>{L"48.1.2.3"});
}

// With m_bStop set, all three request kinds fail with RET_CONNECTING and together take under
// kPromptMs, so none waits out its 5 s time-out.
TEST_F(Transport, StopFlagFailsEveryRequestAtOnce) {
    Start({TestCam("127.0.10.7")});
    CCgiSock s;
    s.m_bStop = 1;
    char buf[64] = {};
    std::string file = WriteFile("stop.bin", 100);
    auto t0 = Clock::now();
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(0), "get_status.cgi"), 5), 0);
    EXPECT_EQ(s.m_nRetVal, RET_CONNECTING);
    EXPECT_EQ(s.SendCgiCmd_DownloadFile(Url(Cam(0), "get_status.cgi"), 5, buf, sizeof buf), 0);
    EXPECT_EQ(s.m_nRetVal, RET_CONNECTING);
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(Url(Cam(0), "upgrade_firmware.cgi"), 5,
                                       std::wstring(file.begin(), file.end()), L""),
              0);
    EXPECT_EQ(s.m_nRetVal, RET_CONNECTING);
    EXPECT_LT(MsSince(t0), kPromptMs);
    // Cleared by the owner, requests work again.
    s.m_bStop = 0;
    EXPECT_EQ(s.SendCgiCmd(Url(Cam(0), "get_status.cgi"), 5), 1);
}

// Same shape as FormatBoundary's: 15 to 17 digits, the first four being the current local year.
TEST(Boundary, MadeFromTheLocalTime) {
    CCgiSock s;
    std::wstring b = s.MakeBoundary();
    EXPECT_GE(b.size(), 15u);
    EXPECT_LE(b.size(), 17u);
    EXPECT_EQ(b.find_first_not_of(L"0123456789"), std::wstring::npos);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(b.substr(0, 4), std::to_wstring(tm.tm_year + 1900));
}

// A host name that does not resolve leaves the code at RET_CONNECTING and no socket open.
TEST_F(Transport, UnresolvableHostStaysAtConnecting) {
    CCgiSock s;
    EXPECT_EQ(s.SendCgiCmd("http://nohost.invalid/get_status.cgi", 1), 0);
    EXPECT_EQ(s.m_nRetVal, RET_CONNECTING);
    EXPECT_EQ(s.m_hSocket, zv::kNoSocket);
}

// The camera never answers and the time-out is 50 s. The abort after 300 ms must end the reply
// wait within kPromptMs, with the reply time-out's code and the socket closed.
TEST_F(Transport, AbortDuringTheReplyWaitEndsPromptly) {
    SimCamera mute = TestCam("127.0.10.8");
    mute.webFault = camsim::kFaultSilent;
    Start({mute});
    CCgiOper op;
    int code = 0, len = 0, result = -1;
    long long ms = AbortAfter(op.m_CgiSock, 300, [&] {
        result = op.ExecCgiCmd(Url(mute, "auto_download_file.cgi?server=s&port=80&file=f&type=0"),
                               50, code, len);
    });
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(code, RET_REPLY_TIMEOUT);
    EXPECT_EQ(op.m_CgiSock.m_hSocket, zv::kNoSocket);
}

// A refused connection sleeps its time-out out; an abort wakes it.
TEST_F(Transport, AbortDuringARefusedConnectsWaitEndsPromptly) {
    SimCamera off = TestCam("127.0.10.21");
    off.webFault = camsim::kFaultRefuse;
    Start({off});
    // The refused connect would wait out 50 s here; the abort must cut that short and still report
    // RET_CONNECT_TIMEOUT.
    CCgiSock s;
    int result = -1;
    long long ms =
        AbortAfter(s, 300, [&] { result = s.SendCgiCmd(Url(off, "get_status.cgi"), 50); });
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.m_nRetVal, RET_CONNECT_TIMEOUT);
    EXPECT_EQ(s.m_hSocket, zv::kNoSocket);
}

TEST_F(Transport, AbortBetweenReplyChunksIsNoAnswer) {
    SimCamera slow = TestCam("127.0.10.9");
    slow.webFault = camsim::kFaultChunked;
    slow.faultChunks = 2;
    // 2000 ms between the two chunks puts the abort at 300 ms inside the gap, after the first
    // chunk has arrived.
    slow.faultDelayMs = 2000;
    Start({slow});
    CCgiOper op;
    int code = 0, len = 0, result = -1;
    long long ms = AbortAfter(op.m_CgiSock, 300, [&] {
        result = op.ExecCgiCmd(Url(slow, "auto_download_file.cgi?server=s&port=80&file=f&type=0"),
                               5, code, len);
    });
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(result, 0);  // half a reply that says "ok" must not pass as success
    EXPECT_EQ(code, RET_REPLY_TIMEOUT);
}

TEST_F(Transport, AbortDuringAnUploadEndsPromptly) {
    BareListener sink("127.0.10.10", 80);  // never reads: the upload stalls in send
    ASSERT_TRUE(sink.Ok());
    // 8 MiB, so the abort at 300 ms finds the upload blocked in send; the code reported is
    // RET_REPLY_TIMEOUT.
    std::string file = WriteFile("abort.bin", 8 << 20);
    CCgiSock s;
    int bRet = -1;
    long long ms = AbortAfter(s, 300, [&] {
        bRet = s.SendCgiCmd_UpgradeFile("http://127.0.10.10/upgrade_firmware.cgi", 5,
                                        std::wstring(file.begin(), file.end()), L"");
    });
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(bRet, 0);
    EXPECT_EQ(s.m_nRetVal, RET_REPLY_TIMEOUT);
    EXPECT_EQ(s.m_hSocket, zv::kNoSocket);
}

// The count includes ".", ".." and the descriptor opendir holds. Counts are only compared with
// each other, so that fixed excess cancels.
static int OpenFds() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// The server closes its ends of the connections after the client: waits (at most 10 s)
// until the count is back at n, and returns the last count.
static int OpenFdsOnceBackTo(int n) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    int now = OpenFds();
    for (; now != n && Clock::now() < end; now = OpenFds())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return now;
}

TEST_F(Transport, AbortRacingARequestClosesItsSocketExactlyOnce) {
    Start({TestCam("127.0.10.17")});
    const std::string url = Url(Cam(0), "auto_download_file.cgi?server=s&port=80&file=f&type=0");
    m_fleet.With([](std::vector<SimCamera>& v) { v[0].restartMs = 0; });
    int before = OpenFds();
    CCgiSock s;
    // A fixed seed makes the 150 abort delays, 0 to 3999 µs, the same on every run.
    std::mt19937 rng(7);
    int aborted = 0;
    for (int i = 0; i < 150; ++i) {
        // Cleared at the start of each round, since a set flag fails every request at once.
        s.m_bStop = 0;
        int delayUs = static_cast<int>(rng() % 4000);
        std::thread owner([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            s.Abort();
        });
        int r = s.SendCgiCmd(url, 2);
        owner.join();
        // Either the whole answer or a failure: never half a reply passed off as one.
        if (r == 1) {
            EXPECT_EQ(s.m_strReply, "var result=\"ok\";\r\n");
        } else {
            EXPECT_NE(s.m_nRetVal, RET_OK);
            ++aborted;
        }
        EXPECT_EQ(s.m_hSocket, zv::kNoSocket);
    }
    // At least one abort must have landed, or the loop tested nothing. The descriptor count must
    // then come back to its start, so no socket is left open.
    EXPECT_GT(aborted, 0);
    EXPECT_EQ(OpenFdsOnceBackTo(before), before);
}

// 5 MiB to port 8080: the camera's recorded size, MD5 and file name must match the file and its
// path as given.
TEST_F(Transport, UploadArrivesByteIdentical) {
    Start({TestCam("127.0.10.11", 8080)});
    std::string file = WriteFile("fw5.bin", 5 << 20);
    CCgiOper op;
    int code = -1, len = 0;
    ASSERT_EQ(op.UpgradeFile(Url(Cam(0), "upgrade_firmware.cgi"), 5,
                             std::wstring(file.begin(), file.end()), L"", code, len),
              1);
    EXPECT_EQ(code, RET_OK);
    SimCamera c = Cam(0);
    EXPECT_EQ(c.uploadCgi, "upgrade_firmware.cgi");
    EXPECT_EQ(c.uploadSize, 5u << 20);
    EXPECT_EQ(c.uploadMd5, FileMd5(file));
    EXPECT_EQ(c.uploadName, file);      // the path exactly as given
    EXPECT_EQ(c.uploadContentMd5, "");  // "Content-Md5: " then the line end
    EXPECT_EQ(op.m_CgiSock.m_strReply, "var result=\"ok\";\r\n");
}

TEST_F(Transport, UploadFailures) {
    SimCamera mute = TestCam("127.0.10.13");
    mute.webFault = camsim::kFaultSilent;
    Start({TestCam("127.0.10.12"), mute});
    CCgiOper op;
    int code = 0, len = 0;
    auto upload = [&](size_t cam, const std::string& path, const std::string& pwd = "123456",
                      int timeout = 5) {
        return op.UpgradeFile(Url(Cam(cam), "upgrade_htmls.cgi", pwd), timeout,
                              std::wstring(path.begin(), path.end()), L"", code, len);
    };
    std::string empty = WriteFile("empty.bin", 0);
    // An empty file is a read failure, a missing one an open failure, and a wrong password
    // RET_AUTH_FAILED.
    EXPECT_EQ(upload(0, empty), 0);
    EXPECT_EQ(code, RET_FILE_READ_FAILED);
    EXPECT_EQ(upload(0, ::testing::TempDir() + "no-such-file.bin"), 0);
    EXPECT_EQ(code, RET_FILE_OPEN_FAILED);
    std::string small = WriteFile("small.bin", 3000);
    EXPECT_EQ(upload(0, small, "wrong"), 0);
    EXPECT_EQ(code, RET_AUTH_FAILED);
    EXPECT_EQ(Cam(0).uploadCgi, "");  // nothing was accepted

    // Body sent, no reply: the transport reports the send, the verdict the silence.
    CCgiSock& s = op.m_CgiSock;
    // On the silent camera, CCgiSock returns 1 because the body went out, leaving
    // RET_REPLY_TIMEOUT in m_nRetVal. CCgiOper::UpgradeFile turns the same silence into 0.
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(Url(Cam(1), "upgrade_htmls.cgi"), 1,
                                       std::wstring(small.begin(), small.end()), L""),
              1);
    EXPECT_EQ(s.m_nRetVal, RET_REPLY_TIMEOUT);
    EXPECT_EQ(upload(1, small, "123456", 1), 0);
    EXPECT_EQ(code, RET_REPLY_TIMEOUT);
}

// Neither a folder nor a FIFO is a firmware image: refused before any connection, and a
// FIFO without a writer must not block the open.
TEST_F(Transport, FolderOrFifoAsFirmwareFileFailsFastWithoutConnecting) {
    BareListener sink("127.0.10.21", 80);
    ASSERT_TRUE(sink.Ok());
    std::string fifo = ::testing::TempDir() + "fw.fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string empty = WriteFile("empty0.bin", 0);
    struct Case {
        std::string path;
        int code;
    } cases[] = {{::testing::TempDir(), RET_FILE_OPEN_FAILED},
                 {fifo, RET_FILE_OPEN_FAILED},
                 {"/dev/zero", RET_FILE_OPEN_FAILED},
                 {empty, RET_FILE_READ_FAILED}};
    // A directory, a FIFO with no writer and /dev/zero fail to open, and an empty file fails to
    // read. Each must return within 1 s and leave no connection pending at the sink.
    for (const Case& c : cases) {
        CCgiSock s;
        auto t0 = Clock::now();
        EXPECT_EQ(s.SendCgiCmd_UpgradeFile("http://127.0.10.21/upgrade_firmware.cgi", 5,
                                           std::wstring(c.path.begin(), c.path.end()), L""),
                  0)
            << c.path;
        EXPECT_EQ(s.m_nRetVal, c.code) << c.path;
        EXPECT_LT(MsSince(t0), 1000) << c.path;
    }
    EXPECT_FALSE(sink.HasPending()) << "no connection was made";
    ::unlink(fifo.c_str());
}

// A camera that stops taking bytes: the send fails once nothing was taken for a whole
// time-out, not before and not never.
TEST_F(Transport, UploadToAPeerThatTakesNothingFailsAfterOneSilentTimeout) {
    BareListener sink("127.0.10.24", 80);  // never reads
    ASSERT_TRUE(sink.Ok());
    // 16 MiB with a 1 s time-out: the send must fail between 950 ms and 4 s with RET_SEND_FAILED.
    std::string file = WriteFile("stall.bin", 16 << 20);
    CCgiSock s;
    auto t0 = Clock::now();
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile("http://127.0.10.24/upgrade_firmware.cgi", 1,
                                       std::wstring(file.begin(), file.end()), L""),
              0);
    EXPECT_EQ(s.m_nRetVal, RET_SEND_FAILED);
    EXPECT_GE(MsSince(t0), 950);
    EXPECT_LT(MsSince(t0), 4000);
}

// A camera that reads the body slower than the reply time-out allows for the whole of
// it: the wait for its reply starts only once it has taken the last byte.
TEST_F(Transport, SlowReadingCameraTakesTheUploadAndAnswers) {
    zv::SetTimeScale(10);  // the camera's reading pace and our time-outs alike
    SimCamera slow = TestCam("127.0.10.22");
    // 3 MiB at 300 KiB/s is about 10.2 s of reading, twice the 5 s time-out, so the reply wait
    // must not start before the last byte is taken.
    slow.readBytesPerSec = 300 * 1024;
    Start({slow});
    std::string file = WriteFile("slow.bin", 3 << 20);
    CCgiOper op;
    int code = -1, len = 0;
    int r = op.UpgradeFile(Url(slow, "upgrade_firmware.cgi"), 5,
                           std::wstring(file.begin(), file.end()), L"", code, len);
    // Reset right after the call and before any check, so later tests run unscaled.
    zv::SetTimeScale(1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(code, RET_OK);
    EXPECT_EQ(Cam(0).uploadSize, 3u << 20);
    EXPECT_EQ(Cam(0).uploadMd5, FileMd5(file));
}

// The camera refuses the image in words that contain "ok" ("broken"): a failure.
TEST_F(Transport, UploadAnsweredWithAFailureTextFails) {
    SimCamera cam = TestCam("127.0.10.23");
    // "broken" contains "ok", so the refusal text must not be taken for success. The code must be
    // RET_FAILED, the text kept, and no restart follow.
    cam.refusalText = "var result=\"failed: image broken\";\r\n";
    Start({cam});
    std::string file = WriteFile("broken.bin", 4000);
    CCgiOper op;
    int code = -1, len = 0;
    EXPECT_EQ(op.UpgradeFile(Url(cam, "upgrade_firmware.cgi"), 5,
                             std::wstring(file.begin(), file.end()), L"", code, len),
              0);
    EXPECT_EQ(code, RET_FAILED);
    EXPECT_EQ(op.m_CgiSock.m_strReply, cam.refusalText);
    EXPECT_EQ(Cam(0).restarts, 0);
}

TEST_F(Transport, QueriesAndCommands) {
    Start({TestCam("127.0.10.14")});
    CCgiOper op;
    int code = -1, len = 0;
    std::vector<std::wstring> values;
    // Values come back in the order of the keys, and a key the reply lacks yields NotFindKey.
    ASSERT_EQ(op.GetCgiParams(Url(Cam(0), "get_status.cgi"), 5,
                              {L"sys_ver", L"app_version", L"params_md5", L"oem_id", L"missing"},
                              values, code, len),
              1);
    EXPECT_EQ(code, RET_OK);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"48.1.2.3", L"2.4.10.1",
                                                 L"0f1e2d3c4b5a69788796a5b4c3d2e1f0", L"0",
                                                 L"NotFindKey"}));
    values.clear();
    EXPECT_EQ(
        op.GetCgiParams(Url(Cam(0), "get_status.cgi", "bad"), 5, {L"sys_ver"}, values, code, len),
        0);
    // A wrong password gives RET_AUTH_FAILED and adds nothing to values.
    EXPECT_EQ(code, RET_AUTH_FAILED);
    EXPECT_TRUE(values.empty());

    std::string order = "auto_download_file.cgi?server=127.0.20.1&port=80&file=/fw/x.bin&type=0";
    EXPECT_EQ(op.ExecCgiCmd(Url(Cam(0), order, "bad"), 5, code, len), 0);
    EXPECT_EQ(code, RET_AUTH_FAILED);
    EXPECT_EQ(op.ExecCgiCmd(Url(Cam(0), order), 5, code, len), 1);
    EXPECT_EQ(code, RET_OK);
    // The camera records the accepted order as its server, port and file parameters; the order
    // refused for the bad password left no entry.
    EXPECT_EQ(Cam(0).downloadOrders,
              (std::vector<std::string>{"server=127.0.20.1&port=80&file=/fw/x.bin"}));
}

TEST_F(Transport, CameraRestartsWithTheNewVersionAndDhcpAddress) {
    SimCamera dhcp = TestCam("127.0.10.15");
    dhcp.dhcp = 1;
    // The camera restarts for 600 ms after the upgrade and then comes back at another address.
    dhcp.restartMs = 600;
    Start({dhcp});
    CCgiOper op;
    int code = -1, len = 0;
    std::string file = WriteFile("fw.bin", 10000);
    ASSERT_EQ(op.UpgradeFile(Url(dhcp, "upgrade_firmware.cgi"), 5,
                             std::wstring(file.begin(), file.end()), L"", code, len),
              1);
    // Restarting: refused, so the connect waits out its time-out.
    EXPECT_EQ(op.ExecCgiCmd(Url(dhcp, "get_status.cgi"), 1, code, len), 0);
    EXPECT_EQ(code, RET_CONNECT_TIMEOUT);
    SimCamera back = Cam(0);
    EXPECT_EQ(back.ip, "127.1.10.15");
    EXPECT_EQ(back.version, "48.1.2.4");
    EXPECT_EQ(back.restarts, 1);
    EXPECT_FALSE(back.silent);
    std::vector<std::wstring> values;
    ASSERT_EQ(op.GetCgiParams(Url(back, "get_status.cgi"), 5, {L"sys_ver"}, values, code, len), 1);
    EXPECT_EQ(values, std::vector<std::wstring>{L"48.1.2.4"});
}

TEST_F(Transport, ControlCharactersAndOversizeTextsAreRefusedBeforeSending) {
    BareListener sink("127.0.10.16", 80);
    ASSERT_TRUE(sink.Ok());
    std::string file = WriteFile("cc.bin", 100);
    std::wstring wfile(file.begin(), file.end());
    CCgiSock s;
    char buf[64];
    const std::string base = "http://127.0.10.16/";
    // Control characters in the URL, the file path or the last upload argument give RET_BAD_URL
    // from every method before any connection.
    for (const std::string& url : {base + "a\r\nX-Injected: 1", base + "a\nb", base + "a\x01"}) {
        EXPECT_EQ(s.SendCgiCmd(url, 1), 0);
        EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
        EXPECT_EQ(s.SendCgiCmd_DownloadFile(url, 1, buf, sizeof buf), 0);
        EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
        EXPECT_EQ(s.SendCgiCmd_UpgradeFile(url, 1, wfile, L""), 0);
        EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    }
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(base + "u", 1, wfile + L"\r\nX: 1", L""), 0);
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(base + "u", 1, wfile, L"abc\r\nX: 1"), 0);
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    // Longer than the request buffers: refused whole, never cut (the text GET's Host line
    // "Host: 127.0.10.16" takes 19 bytes of it).
    EXPECT_EQ(s.SendCgiCmd(base + std::string(1993, 'a'), 1), 0);  // 2048 bytes with its zero
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    EXPECT_EQ(s.SendCgiCmd_DownloadFile(base + std::string(4090, 'a'), 1, buf, sizeof buf), 0);
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(base + std::string(3900, 'a'), 1, wfile, L""), 0);
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    EXPECT_EQ(s.SendCgiCmd_UpgradeFile(base + "u", 1, std::wstring(4000, L'p'), L""), 0);
    EXPECT_EQ(s.m_nRetVal, RET_BAD_URL);
    EXPECT_FALSE(sink.HasPending());  // not even a connection was made
    // The largest request that fits still goes out.
    EXPECT_EQ(s.SendCgiCmd(base + std::string(1992, 'a'), 1), 0);  // 2047 bytes: no reply comes
    // One 'a' fewer than the refused GET goes out, so the limit lies exactly between 1992 and 1993
    // characters after the base. The sink now holds a connection.
    EXPECT_TRUE(sink.HasPending());
}

// The camera's upload check is what makes the byte-identical test meaningful: a body
// whose length or delimiters are off by anything is refused.
TEST_F(Transport, CameraRefusesMalformedMultipartBodies) {
    Start({TestCam("127.0.10.19")});
    const std::string part =
        "--BB\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f\"\r\n\r\n";
    const std::string good = part + "payload" + "\r\n--BB--\r\n";
    auto request = [](const std::string& boundary, size_t length, const std::string& body) {
        return "POST /upgrade_htmls.cgi?user=admin&pwd=123456 HTTP/1.0\r\nContent-Type: "
               "multipart/form-data; boundary=" +
               boundary + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"length one short", request("BB", good.size() - 1, good), false},
        {"other boundary", request("BC", good.size(), good), false},
        {"no closing delimiter", request("BB", good.size(), part + "payload" + "\r\n--BB\r\n\r\n"),
         false},
        {"exact", request("BB", good.size(), good), true},
    };
    // Every case is answered 200 OK with the verdict in the body. Only the exact body is accepted,
    // so the camera's record holds its 7 payload bytes and the file name f.
    for (const Case& c : cases) {
        std::string reply = RawExchange("127.0.10.19", 80, c.bytes);
        EXPECT_EQ(reply.find("var result=\"ok\";") != std::string::npos, c.accepted) << c.name;
        EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << c.name;
    }
    EXPECT_EQ(Cam(0).uploadSize, 7u);
    EXPECT_EQ(Cam(0).uploadName, "f");

    // Lengths no number can hold, and garbage: refused, and the server lives on.
    for (const std::string& len : {std::string("99999999999999999999999"), std::string("-1"),
                                   std::string("12abc"), std::string("")}) {
        std::string bytes =
            "POST /upgrade_htmls.cgi?user=admin&pwd=123456 HTTP/1.0\r\nContent-Type: "
            "multipart/form-data; boundary=BB\r\nContent-Length: " +
            len + "\r\n\r\n" + good;
        // Lengths too large, negative, non-numeric or empty all get result "error".
        EXPECT_NE(RawExchange("127.0.10.19", 80, bytes).find("var result=\"error\";"),
                  std::string::npos)
            << len;
    }
    // These malformed requests' replies are ignored; the query after them must still be answered,
    // showing the server lives on.
    RawExchange("127.0.10.19", 80, "\r\n\r\n");
    RawExchange("127.0.10.19", 80, "GET\r\n\r\n");
    EXPECT_NE(
        RawExchange("127.0.10.19", 80, "GET /get_status.cgi?user=admin&pwd=123456 HTTP/1.1\r\n\r\n")
            .find("var sys_ver="),
        std::string::npos);
}

TEST(CamsimText, PercentDecodingAndNextVersion) {
    // Well-formed %XX escapes decode with hex digits in either case. A lone %, a short escape or
    // non-hex digits stay as written, and '+' stays '+'.
    const std::vector<std::pair<std::string, std::string>> decode = {
        {"a%26b%3Dc%20d%25", "a&b=c d%"},
        {"%41%4a%4A", "AJJ"},
        {"100%", "100%"},
        {"%2", "%2"},
        {"%zz1", "%zz1"},
        {"a+b", "a+b"},
    };
    for (const auto& [in, out] : decode) EXPECT_EQ(camsim::PercentDecode(in), out) << in;
    // The last number goes up by one (9 to 10), and a name without digits gets ".1".
    const std::vector<std::pair<std::string, std::string>> next = {
        {"48.1.2.3", "48.1.2.4"}, {"1.2.9", "1.2.10"}, {"v2-beta", "v3-beta"}, {"abc", "abc.1"}};
    for (const auto& [in, out] : next) EXPECT_EQ(camsim::NextVersion(in), out) << in;
    // The second octet becomes 1, from 0 and from 254 alike.
    EXPECT_EQ(camsim::NextDhcpAddress("127.0.10.15"), "127.1.10.15");
    EXPECT_EQ(camsim::NextDhcpAddress("127.254.10.15"), "127.1.10.15");
}
