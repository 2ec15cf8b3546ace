// The search engine against the simulated cameras on loopback (inside a private network
// namespace), which answer by broadcast: search, settings round trip, which replies count,
// bind fallbacks and hostile datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/fixed_field.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "discovery/search_engine.h"
#include "test_support.h"

namespace {

using disc_test::Collector;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        zv::SetTimeScale(1);
        for (auto& c : camsim::MakeFleet(kCameras)) fleet.Add(c);
        ASSERT_EQ(responder.Start(), 1);
        engine.SetBindIPAddr(L"127.0.0.1");
        ASSERT_EQ(engine.OpenListenThread(Collector::Callback, &col), 1);
    }
    void TearDown() override {
        engine.CloseListenThread();
        responder.Stop();
    }
    // One search pass; waits until n entries arrived.
    bool SearchFor(size_t n) {
        if (engine.SearchOnce() != 0) return false;
        return col.WaitFor([n](Collector& c) { return c.found.size() >= n; });
    }
    // Where the engine's socket is bound.
    sockaddr_in EngineAddress() {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        getsockname(engine.m_sock, reinterpret_cast<sockaddr*>(&local), &len);
        return local;
    }
    CameraEntry FoundByUid(const std::string& uid) {
        std::lock_guard<std::mutex> lk(col.mu);
        for (const CameraEntry& e : col.found)
            if (zv::FieldText(e.params.szUid) == uid) return e;
        return CameraEntry{};
    }

    // Waits until the responder has sent `sent` datagrams, then sends the engine a reply
    // of no camera (an empty UID) and waits until that one is handed on: whatever reached
    // the engine before it has been handed on too, so a count taken now is final.
    bool Settle(uint64_t sent) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (responder.RepliesSent() < sent && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (responder.RepliesSent() < sent) return false;
        auto markers = [](Collector& c) {
            size_t n = 0;
            for (const CameraEntry& e : c.found) n += e.params.szUid[0] == 0;
            return n;
        };
        const size_t before = [&] {
            std::lock_guard<std::mutex> lk(col.mu);
            return markers(col);
        }();
        sockaddr_in local{};
        socklen_t len = sizeof local;
        getsockname(engine.m_sock, reinterpret_cast<sockaddr*>(&local), &len);
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        const uint8_t reply[4] = {0x44, 0x48, 0x01, 0x08};
        sendto(s, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
        close(s);
        return col.WaitFor([&](Collector& c) { return markers(c) > before; }, 20000);
    }
    // Entries of the simulated cameras (not the markers of Settle).
    size_t CamerasFound() {
        std::lock_guard<std::mutex> lk(col.mu);
        size_t n = 0;
        for (const CameraEntry& e : col.found)
            n += zv::FieldText(e.params.szUid).rfind("ZVSIM", 0) == 0;
        return n;
    }

    static constexpr size_t kCameras = 5;
    camsim::Fleet fleet;
    camsim::DiscoveryResponder responder{fleet};
    COstrel engine;
    Collector col;
};

TEST_F(EngineTest, SearchFindsEveryCameraWithItsParamsAndMode) {
    ASSERT_TRUE(SearchFor(kCameras));
    ASSERT_TRUE(Settle(kCameras));
    EXPECT_EQ(CamerasFound(), kCameras);  // one reply each, nothing doubled
    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(kCameras);
    for (const auto& cam : cams) {
        CameraEntry e = FoundByUid(cam.uid);
        CameraParams want = camsim::ParamsOf(cam);
        EXPECT_EQ(std::memcmp(&e.params, &want, sizeof want), 0) << cam.uid;
        EXPECT_EQ(std::memcmp(&e.extra, cam.extra.data(), 192), 0) << cam.uid;
        EXPECT_EQ(e.bSeen, 1);
        EXPECT_GE(e.nMode, 1);
    }
    EXPECT_EQ(engine.m_bSearchOk, 1);
    // The socket stays: a second pass reuses it and finds them again.
    ASSERT_TRUE(SearchFor(2 * kCameras));
}

TEST_F(EngineTest, SettingsRoundTripSendsEveryUneditedByteBack) {
    ASSERT_TRUE(SearchFor(kCameras));
    camsim::SimCamera cam = camsim::MakeFleet(kCameras)[3];
    CameraEntry e = FoundByUid(cam.uid);
    ASSERT_NE(e.params.byReserved1, 0);

    struct Try {
        const char* user;
        const char* pwd;
        int32_t result;
    } tries[] = {{"admin", "wrong", SET_RESULT_BAD_AUTH},
                 {"guest", "guest", SET_RESULT_NO_RIGHT},
                 {"admin", "123456", SET_RESULT_OK}};
    CameraParams edit = e.params;
    zv::CopyUtf8ToField(edit.szName, "Hof-Kamera \xC3\xBC");
    edit.nHttpPort = 8081;
    for (const Try& t : tries) {
        zv::CopyToField(edit.szUser, t.user);
        zv::CopyToField(edit.szPwd, t.pwd);
        size_t before = col.others.size();
        ASSERT_EQ(engine.SendSetParams(edit), 1);
        ASSERT_TRUE(col.WaitFor([&](Collector& c) { return c.others.size() > before; }));
        EXPECT_EQ(col.others.back().first, t.result) << t.user << "/" << t.pwd;
    }
    // The camera received the whole block as sent: reserved bytes, MAC and UID unchanged.
    std::vector<uint8_t> got = fleet.With([&](auto& cams) { return cams[3].lastSetBlock; });
    ASSERT_EQ(got.size(), 320u);
    EXPECT_EQ(std::memcmp(got.data(), &edit, 320), 0);
    EXPECT_EQ(std::memcmp(got.data() + 296, &e.params.byReserved1, 1), 0);
    EXPECT_EQ(std::memcmp(got.data() + 298, e.params.byReserved2, 22), 0);
    EXPECT_EQ(std::memcmp(got.data() + 80, cam.mac.data(), 6), 0);

    // The next search shows the new settings.
    col.found.clear();
    ASSERT_TRUE(SearchFor(kCameras));
    CameraEntry after = FoundByUid(cam.uid);
    EXPECT_EQ(zv::FieldText(after.params.szName), "Hof-Kamera \xC3\xBC");
    EXPECT_EQ(after.params.nHttpPort, 8081);
}

TEST_F(EngineTest, PortTakenFallsBackToAnotherPort) {
    int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(DISCOVERY_PC_PORT);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_TRUE(SearchFor(kCameras));
    sockaddr_in local = EngineAddress();
    EXPECT_NE(ntohs(local.sin_port), DISCOVERY_PC_PORT);
    close(blocker);
}

TEST_F(EngineTest, UnusableBindAddressFailsEveryPassWithoutSocket) {
    for (const wchar_t* ip : {L"", L"abc", L"999.1.1.1", L"10.99.0.1", L"127.0.0.1.5"}) {
        engine.SetBindIPAddr(ip);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(engine.SearchOnce(), 1);
            EXPECT_EQ(engine.m_sock, zv::kNoSocket);
            EXPECT_EQ(engine.m_bSockInit, 0);
            EXPECT_EQ(engine.m_bSearchOk, 0);
        }
    }
    // Without a socket the listener sleeps until initsocket or a stop wakes it; it does
    // not poll (20 turns of 20 ms would show within the wait; the wakes of the failed
    // passes above may still be on their way).
    const uint64_t turns = engine.m_nListenTurns;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (engine.m_nListenTurns <= turns + 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(engine.m_nListenTurns - turns, 3u) << "turns while no socket exists";

    engine.SetBindIPAddr(L"127.0.0.1");  // and it recovers
    ASSERT_TRUE(SearchFor(kCameras));
}

TEST_F(EngineTest, SendWithoutSocketFailsAndNextPassRecovers) {
    ASSERT_TRUE(SearchFor(kCameras));
    engine.uninitsocket();  // m_bSearchOk stays 1: the send fails
    EXPECT_EQ(engine.SendSetParams(CameraParams{}), 0);
    EXPECT_EQ(engine.SearchOnce(), 2);
    EXPECT_EQ(engine.m_bSearchOk, 0);
    ASSERT_TRUE(SearchFor(2 * kCameras));
}

TEST_F(EngineTest, HostileDatagramsAreDroppedAndEmptyOnesDoNotSpin) {
    camsim::ResponderFaults f;
    f.foreignMagic = 3;
    f.unknownCommand = 3;
    f.zeroLength = 50;
    f.garbage = 30;
    f.shortReplies = 2;
    responder.SetFaults(f);
    ASSERT_TRUE(SearchFor(kCameras + 2));
    ASSERT_TRUE(Settle(kCameras + f.foreignMagic + f.unknownCommand + f.zeroLength + f.garbage +
                       f.shortReplies));
    // Short replies are replies (zero-filled); garbage reaches the callback only if it
    // happens to start with the magic and command.
    EXPECT_EQ(CamerasFound(), kCameras);

    // The listener now waits: a handful of turns in half a second, not thousands.
    uint64_t turns = engine.m_nListenTurns;
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    getrusage(RUSAGE_SELF, &r1);
    EXPECT_LE(engine.m_nListenTurns - turns, 5u);
    double cpuMs = (r1.ru_utime.tv_sec - r0.ru_utime.tv_sec) * 1e3 +
                   (r1.ru_utime.tv_usec - r0.ru_utime.tv_usec) / 1e3 +
                   (r1.ru_stime.tv_sec - r0.ru_stime.tv_sec) * 1e3 +
                   (r1.ru_stime.tv_usec - r0.ru_stime.tv_usec) / 1e3;
    EXPECT_LT(cpuMs, 100.0);
}

TEST_F(EngineTest, OversizedAndEmptyDatagramsToTheEngineAreConsumed) {
    ASSERT_TRUE(SearchFor(kCameras));
    sockaddr_in local = EngineAddress();
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<uint8_t> big(1500, 0);
    big[0] = 0x44, big[1] = 0x48, big[2] = 0x01, big[3] = 0x08;
    for (int i = 0; i < 20; ++i) {
        sendto(s, big.data(), big.size(), 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sendto(s, big.data(), 0, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sendto(s, big.data(), 4, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);  // a real one
    // The real one went last: once it is handed on, every datagram before it was consumed.
    ASSERT_TRUE(col.WaitFor([](Collector& c) { return c.found.size() > kCameras; }));
    close(s);
    EXPECT_EQ(col.Found(), kCameras + 1);
    int pending = -1;
    ioctl(engine.m_sock, FIONREAD, &pending);
    EXPECT_EQ(pending, 0);
}

TEST_F(EngineTest, RepliesCountWhenSentToTheAdapterOrAsBroadcastThere) {
    ASSERT_TRUE(SearchFor(kCameras));
    sockaddr_in local = EngineAddress();
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000A63);  // 127.0.10.99: out of loopback
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    // The engine is bound to 127.0.0.1; another address of this host is not its adapter's.
    struct {
        const char* to;
        bool reported;
    } cases[] = {{"127.0.0.1", true},
                 {"255.255.255.255", true},
                 {"127.255.255.255", true},
                 {"127.0.0.2", false}};
    uint8_t reply[SEARCH_RESP_SIZE] = {0x44, 0x48, 0x01, 0x08};
    for (const auto& c : cases) {
        sockaddr_in to = local;
        inet_pton(AF_INET, c.to, &to.sin_addr);
        size_t before = col.Found();
        ASSERT_EQ(sendto(s, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(sizeof reply))
            << c.to;
        if (c.reported)
            EXPECT_TRUE(col.WaitFor([&](Collector& k) { return k.found.size() > before; })) << c.to;
        else
            EXPECT_FALSE(col.WaitFor([&](Collector& k) { return k.found.size() > before; }, 300))
                << c.to;
    }
    close(s);
}

TEST(EngineLifecycle, CloseWithoutStartResetsAndStopEndsTheListenerPromptly) {
    COstrel idle;
    idle.m_bSearchOk = 1;
    idle.m_pfnCallback = Collector::Callback;
    idle.CloseListenThread();
    EXPECT_EQ(idle.m_pfnCallback.load(), nullptr);
    EXPECT_EQ(idle.m_bSearchOk, 0);
    EXPECT_FALSE(idle.m_hThread.joinable());

    REQUIRE_NAMESPACE();
    zv::SetTimeScale(1);
    for (bool withSocket : {false, true}) {
        COstrel e;
        Collector c;
        e.SetBindIPAddr(L"127.0.0.1");
        ASSERT_EQ(e.OpenListenThread(Collector::Callback, &c), 1);
        EXPECT_EQ(e.OpenListenThread(Collector::Callback, &c), 0);  // one listener only
        if (withSocket) {
            ASSERT_EQ(e.SearchOnce(), 0);
        }
        auto t0 = std::chrono::steady_clock::now();
        e.CloseListenThread();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - t0)
                      .count();
        EXPECT_LT(ms, 1500);  // no fixed wait: the woken thread is joined at once
        EXPECT_FALSE(e.m_hThread.joinable());
        EXPECT_EQ(e.m_sock, zv::kNoSocket);
        EXPECT_EQ(e.m_bSockInit, 0);
        EXPECT_EQ(e.m_bStop, 0);
        // And it can run again after a close.
        ASSERT_EQ(e.OpenListenThread(Collector::Callback, &c), 1);
        e.CloseListenThread();
    }
}

}  // namespace
