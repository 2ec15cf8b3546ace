// The search scheduler's rhythm with an accelerated clock, watched from the camera side
// by a raw receiver on port 8600 and from the owner side by a recording sink.
//
// The tests wait for the events they check (with a generous limit) instead of sampling
// after a fixed time, and their bounds are as wide as the behaviour allows: on a loaded
// machine a thread may run a scheduling slice late, which the time scale multiplies.
#include <dirent.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <thread>

#include "base/app_messages.h"
#include "base/message_queue.h"
#include "base/packet_info_posix.h"
#include "discovery/search_engine.h"
#include "discovery/search_scheduler.h"
#include "test_support.h"

namespace {

using disc_test::RecordingSink;

constexpr double kScale = 4;  // 2000 ms of program time pass in 500 ms

// Bounds of one period of the 2 s rhythm: a pass that runs late makes its period longer
// and the next one shorter, but never anywhere near 1 s or 4 s.
constexpr uint32_t kPeriodMin = 1500, kPeriodMax = 2900;

// What a camera sees: every datagram on port 8600, with its time, source port and the
// destination address of its IP header.
class Capture {
public:
    struct Item {
        uint32_t tick;
        std::vector<uint8_t> bytes;
        uint16_t srcPort;
        in_addr dst;
    };
    Capture() {
        m_sock = socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        setsockopt(m_sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(m_sock, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        setsockopt(m_sock, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
        timeval tv{0, 20000};
        setsockopt(m_sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(DISCOVERY_CAMERA_PORT);
        m_ok = bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        m_thread = std::thread([this] { Loop(); });
    }
    ~Capture() {
        m_stop = true;
        m_thread.join();
        close(m_sock);
    }
    bool Ok() const { return m_ok; }
    std::vector<Item> Items() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_items;
    }
    // Waits (real time, at most ms) until pred(items) holds.
    template <class P>
    bool WaitFor(P pred, int ms = 20000) {
        std::unique_lock<std::mutex> lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return pred(m_items); });
    }

private:
    void Loop() {
        while (!m_stop) {
            uint8_t buf[2048];
            sockaddr_in from{};
            iovec iov{buf, sizeof buf};
            alignas(cmsghdr) uint8_t ctl[256];
            msghdr h;
            zv::PrepareReceive(h, iov, from, ctl, sizeof ctl);
            ssize_t n = recvmsg(m_sock, &h, 0);
            if (n < 0) continue;
            Item it{0, std::vector<uint8_t>(buf, buf + n), ntohs(from.sin_port), {}};
            bool stamped = false;
            for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                    it.dst = reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr;
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    it.tick = TickAt(*reinterpret_cast<timespec*>(CMSG_DATA(c)));
                    stamped = true;
                }
            }
            if (!stamped) it.tick = zv::GetTickCount();
            std::lock_guard<std::mutex> lk(m_mu);
            m_items.push_back(std::move(it));
            m_cv.notify_all();
        }
    }
    // The program time of the datagram's arrival (the kernel's stamp; on loopback the
    // moment it was sent), so a late reader does not stamp it late. The wall clock is read
    // before the program clock: a thread interrupted between the two then stamps a little
    // late, never before the send. An interruption longer than 0.1 ms is read again.
    static uint32_t TickAt(const timespec& arrived) {
        for (int attempt = 0;; ++attempt) {
            timespec before{}, after{};
            clock_gettime(CLOCK_REALTIME, &before);
            uint32_t now = zv::GetTickCount();
            clock_gettime(CLOCK_REALTIME, &after);
            if (MsBetween(before, after) > 0.1 && attempt < 100) continue;
            double late = MsBetween(arrived, before) * zv::TimeScale();
            return late > 0 ? now - static_cast<uint32_t>(late) : now;
        }
    }
    static double MsBetween(const timespec& from, const timespec& to) {
        return (to.tv_sec - from.tv_sec) * 1e3 + (to.tv_nsec - from.tv_nsec) / 1e6;
    }
    int m_sock = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<Item> m_items;
    std::thread m_thread;
};

size_t Searches(const std::vector<Capture::Item>& items) {
    size_t n = 0;
    for (const auto& i : items) n += i.bytes.size() == 4;
    return n;
}

std::vector<uint32_t> SearchTicks(Capture& cap) {
    std::vector<uint32_t> t;
    for (const auto& i : cap.Items())
        if (i.bytes.size() == 4) t.push_back(i.tick);
    return t;
}

std::vector<uint32_t> Ticks(const std::vector<RecordingSink::Item>& items) {
    std::vector<uint32_t> t;
    for (const auto& i : items) t.push_back(i.tick);
    return t;
}

// Program-time sleep.
void Wait(uint32_t ms) { zv::Sleep(ms); }

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        ASSERT_TRUE(cap.Ok());
        zv::SetTimeScale(kScale);
        engine.SetBindIPAddr(L"127.0.0.1");
        ASSERT_EQ(engine.OpenListenThread(nullptr, nullptr), 1);
    }
    void TearDown() override {
        sched.ReleaseUpdateThread();
        engine.uninitsocket();
        engine.CloseListenThread();
        zv::SetTimeScale(1);
    }
    uint32_t StartScheduler() {
        uint32_t t0 = zv::GetTickCount();
        EXPECT_EQ(sched.Start(&sink, &engine), 1);
        return t0;
    }

    Capture cap;
    COstrel engine;
    CUpdateThread sched;
    RecordingSink sink;
};

TEST_F(SchedulerTest, SearchesAtOnceThenEvery2sAndPrunesAfterEverySecondPass) {
    uint32_t t0 = StartScheduler();
    ASSERT_TRUE(cap.WaitFor([](const auto& items) { return Searches(items) >= 5; }));
    ASSERT_TRUE(sink.WaitFor(WM_SEARCH_PRUNE, 2));
    sched.ReleaseUpdateThread();

    std::vector<uint32_t> s = SearchTicks(cap);
    ASSERT_GE(s.size(), 5u);     // at 0, 2000, 4000, 6000, 8000
    EXPECT_LT(s[0] - t0, 500u);  // at once, not after a period
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_GE(s[i] - s[i - 1], kPeriodMin) << i;
        EXPECT_LE(s[i] - s[i - 1], kPeriodMax) << i;
    }
    // Every request is the 4 search bytes, broadcast from port 8601.
    for (const auto& i : cap.Items()) {
        EXPECT_EQ(i.bytes, (std::vector<uint8_t>{0x44, 0x48, 0x01, 0x01}));
        EXPECT_EQ(i.srcPort, DISCOVERY_PC_PORT);
        EXPECT_EQ(i.dst.s_addr, htonl(INADDR_BROADCAST));
    }
    // A prune after the 2nd and after the 4th search, 200 ms later: never before it, and
    // long before the next search.
    std::vector<uint32_t> p = Ticks(sink.Of(WM_SEARCH_PRUNE));
    ASSERT_GE(p.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        uint32_t d = p[k] - s[2 * k + 1];
        EXPECT_GE(d, 190u) << k;
        EXPECT_LT(p[k], s[2 * k + 2]) << k;
    }
    EXPECT_TRUE(sink.Of(WM_SEARCH_RESULT).empty());
}

TEST_F(SchedulerTest, TwoSearchNowInARowGiveTwoImmediateSearchesAndTwoPrunes) {
    StartScheduler();
    ASSERT_TRUE(cap.WaitFor([](const auto& items) { return Searches(items) >= 1; }));
    uint32_t t1 = zv::GetTickCount();  // the next regular search is due about 2000 later
    ASSERT_TRUE(zv::PostThreadMessage(sched.m_nThreadId, WM_SEARCH_NOW, 0, 0));
    ASSERT_TRUE(zv::PostThreadMessage(sched.m_nThreadId, WM_SEARCH_NOW, 0, 0));
    ASSERT_TRUE(sink.WaitFor(WM_SEARCH_PRUNE, 2));
    sched.ReleaseUpdateThread();

    // The searches after the first (the one waited for), up to the second prune.
    std::vector<uint32_t> s = SearchTicks(cap), sNow, pNow = Ticks(sink.Of(WM_SEARCH_PRUNE));
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] <= pNow[1]) sNow.push_back(s[i]);
    ASSERT_EQ(sNow.size(), 2u);      // the two at once, and the regular one not yet
    EXPECT_LE(sNow[0] - t1, 1000u);  // the regular one would come 2000 after the first
    EXPECT_LT(sNow[0], pNow[0]);
    // The second search goes out right after the first prune is posted: within the
    // clock's resolution the two can share a tick, never the other way round.
    EXPECT_LE(pNow[0], sNow[1]);
    EXPECT_LT(sNow[1], pNow[1]);
    EXPECT_GE(pNow[1] - sNow[1], 190u);
}

TEST_F(SchedulerTest, FailedSettingsSendIsReportedAndStillSearchesAndPrunes) {
    StartScheduler();
    ASSERT_TRUE(cap.WaitFor([](const auto& items) { return Searches(items) >= 1; }));
    // The first pass has ended once it marks the socket good.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine.m_bSearchOk == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(engine.m_bSearchOk.load(), 1);
    // Drop the socket between passes: the settings request cannot go out, the search
    // pass after it sets the socket up again.
    engine.m_bSearchOk = 0;
    engine.uninitsocket();
    uint32_t t1 = zv::GetTickCount();
    CameraEntry e{};
    ASSERT_TRUE(zv::PostThreadMessage(sched.m_nThreadId, WM_SEND_SETTINGS,
                                      reinterpret_cast<zv::WPARAM>(NewSettingsEntry(e)), 0));
    ASSERT_TRUE(sink.WaitFor(WM_SEARCH_PRUNE, 1));
    sched.ReleaseUpdateThread();

    auto results = sink.Of(WM_SEARCH_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].w, 2u);
    std::vector<uint32_t> s = SearchTicks(cap);
    ASSERT_GE(s.size(), 2u);
    EXPECT_GE(s[1], t1);
    EXPECT_LE(s[1] - t1, 1000u);  // at once, not at the regular 2000
    auto prunes = Ticks(sink.Of(WM_SEARCH_PRUNE));
    EXPECT_GE(prunes[0] - s[1], 190u);
    EXPECT_EQ(SettingsEntriesLive(), 0);
    // No settings request reached the camera side.
    for (const auto& i : cap.Items()) EXPECT_EQ(i.bytes.size(), 4u);
}

TEST_F(SchedulerTest, SettingsRequestGoesOutWholeAndIsFollowedByASearch) {
    StartScheduler();
    ASSERT_TRUE(cap.WaitFor([](const auto& items) { return Searches(items) >= 1; }));
    CameraEntry e{};
    std::memset(&e.params, 0x5C, sizeof e.params);
    ASSERT_TRUE(zv::PostThreadMessage(sched.m_nThreadId, WM_SEND_SETTINGS,
                                      reinterpret_cast<zv::WPARAM>(NewSettingsEntry(e)), 0));
    ASSERT_TRUE(sink.WaitFor(WM_SEARCH_PRUNE, 1));
    sched.ReleaseUpdateThread();
    auto items = cap.Items();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[1].bytes.size(), SET_REQ_SIZE);
    std::vector<uint8_t> want(SET_REQ_SIZE, 0x5C);
    want[0] = 0x44, want[1] = 0x48, want[2] = 0x02, want[3] = 0x01;
    EXPECT_EQ(items[1].bytes, want);
    EXPECT_EQ(items[2].bytes.size(), 4u);
    EXPECT_EQ(sink.Of(WM_SEARCH_PRUNE).size(), 1u);
    EXPECT_EQ(SettingsEntriesLive(), 0);
}

TEST_F(SchedulerTest, UnusableSocketReportsResult1Every2sAndNeverPrunes) {
    engine.SetBindIPAddr(L"abc");
    StartScheduler();
    ASSERT_TRUE(sink.WaitFor(WM_SEARCH_RESULT, 4));
    sched.ReleaseUpdateThread();
    auto r = sink.Of(WM_SEARCH_RESULT);
    ASSERT_GE(r.size(), 4u);  // 0, 2000, 4000, 6000
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].w, 1u);
        if (i > 0) {
            EXPECT_GE(r[i].tick - r[i - 1].tick, kPeriodMin) << i;
            EXPECT_LE(r[i].tick - r[i - 1].tick, kPeriodMax) << i;
        }
    }
    EXPECT_TRUE(sink.Of(WM_SEARCH_PRUNE).empty());
    EXPECT_TRUE(cap.Items().empty());
}

TEST_F(SchedulerTest, EverySettingsEntryIsFreedOnceAlsoWhenLeftInTheQueue) {
    long before = SettingsEntriesLive();
    StartScheduler();
    CameraEntry e{};
    int posted = 0, refused = 0;
    for (int i = 0; i < 100; ++i) {
        CameraEntry* p = NewSettingsEntry(e);
        if (zv::PostThreadMessage(sched.m_nThreadId, WM_SEND_SETTINGS,
                                  reinterpret_cast<zv::WPARAM>(p), 0))
            ++posted;
        else
            FreeSettingsEntry(p);
    }
    // One is sent (each costs a search and a 200 ms prune delay); most are still queued
    // when the thread ends.
    ASSERT_TRUE(cap.WaitFor([](const auto& items) {
        for (const auto& i : items)
            if (i.bytes.size() == SET_REQ_SIZE) return true;
        return false;
    }));
    sched.ReleaseUpdateThread();
    EXPECT_EQ(posted, 100);
    // After the end, posts fail and the sender keeps its entry.
    CameraEntry* late = NewSettingsEntry(e);
    if (!zv::PostThreadMessage(sched.m_nThreadId, WM_SEND_SETTINGS,
                               reinterpret_cast<zv::WPARAM>(late), 0)) {
        ++refused;
        FreeSettingsEntry(late);
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(SettingsEntriesLive(), before);
    size_t sent = 0;
    for (const auto& i : cap.Items()) sent += i.bytes.size() == SET_REQ_SIZE;
    EXPECT_GE(sent, 1u);
    EXPECT_LT(sent, 100u);
}

size_t ThreadCount() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST_F(SchedulerTest, StopSequenceLeavesNoThreadRunning) {
    CUpdateThread never;
    never.ReleaseUpdateThread();  // nothing held: returns at once
    EXPECT_FALSE(never.m_hThread.joinable());

    // SetUp started the listener; a window's whole start and stop, twice over.
    engine.CloseListenThread();
    size_t base = ThreadCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(engine.OpenListenThread(nullptr, nullptr), 1);
        ASSERT_EQ(sched.Start(&sink, &engine), 1);
        EXPECT_EQ(ThreadCount(), base + 2);
        Wait(300);
        sched.ReleaseUpdateThread();
        EXPECT_FALSE(sched.m_hThread.joinable());
        engine.m_bSearchOk = 0;
        engine.uninitsocket();
        engine.m_pfnCallback = nullptr;
        engine.m_pUser = nullptr;
        engine.CloseListenThread();
        EXPECT_EQ(ThreadCount(), base);
        EXPECT_EQ(engine.m_sock, zv::kNoSocket);
    }
}

}  // namespace
