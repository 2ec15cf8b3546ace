#include "camlist/camera_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "../thread_state.h"
#include "camera_fixture.h"
#include "i18n/string_table.h"

namespace {

std::vector<std::string> Addresses(const CCameraList& list) {
    std::vector<std::string> out;
    for (const CameraEntry& e : list.Cameras()) out.push_back(zv::FieldText(e.params.szIP));
    return out;
}

// The lists' clock: each prune below comes a full prune period (4 s) after the last
// unless a test moves the clock itself.
uint64_t g_nowMs = 100000;
uint64_t TestClock() { return g_nowMs; }

PruneResult PruneLater(CCameraList& list) {
    g_nowMs += CAMERA_SILENT_MS;
    return list.Prune();
}

class CameraListBoth : public ::testing::TestWithParam<bool> {};

TEST_P(CameraListBoth, MergeKeysOnMacAndAddress) {
    CCameraList list(GetParam(), TestClock);
    EXPECT_EQ(list.AddCamera(MakeCamera(1, "10.0.0.5")).nResult, ADD_INSERTED);
    // Same MAC, another address: a second row.
    AddResult r = list.AddCamera(MakeCamera(1, "10.0.0.6"));
    EXPECT_EQ(r.nResult, ADD_INSERTED);
    EXPECT_EQ(r.nRow, 1);
    // Same address, another MAC: a third row.
    EXPECT_EQ(list.AddCamera(MakeCamera(2, "10.0.0.5")).nRow, 2);
    // Same key again: the entry is overwritten, the row keeps its old texts.
    r = list.AddCamera(MakeCamera(1, "10.0.0.6", "renamed", 8080));
    EXPECT_EQ(r.nResult, ADD_UPDATED);
    EXPECT_EQ(r.nRow, 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(zv::FieldText(list.Cameras()[1].params.szName), "renamed");
    EXPECT_EQ(list.Rows()[1].strName, L"cam");
    EXPECT_EQ(list.Rows()[1].strPort, L"80");
    EXPECT_EQ(list.Rows()[0], (CameraRow{L"T", L"cam", L"10.0.0.5", L"80"}));
}

TEST_P(CameraListBoth, SilentCameraGoesAtTheSecondPruneAfterItsLastReply) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    list.AddCamera(MakeCamera(2, "10.0.0.6"));
    PruneResult p = PruneLater(list);  // both seen: nothing goes
    EXPECT_TRUE(p.bDone);
    EXPECT_TRUE(p.vecChanges.empty());
    list.AddCamera(MakeCamera(2, "10.0.0.6"));  // only camera 2 answers
    p = PruneLater(list);
    EXPECT_EQ(p.vecChanges, (std::vector<RowChange>{{RowChange::kDelete, 0}}));
    EXPECT_EQ(Addresses(list), std::vector<std::string>{"10.0.0.6"});
}

TEST_P(CameraListBoth, CameraHeardWithinTheLast4sOutlivesPrunesThatComeCloser) {
    CCameraList list(GetParam(), TestClock);
    g_nowMs = 100000;
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    const struct {
        uint64_t nAfterReplyMs;
        int nCount;
    } kPrunes[] = {{100, 1}, {200, 1}, {3999, 1}, {4000, 0}};
    for (const auto& p : kPrunes) {
        g_nowMs = 100000 + p.nAfterReplyMs;
        list.Prune();
        EXPECT_EQ(list.Count(), p.nCount) << "prune " << p.nAfterReplyMs << " ms after the reply";
    }
}

TEST_P(CameraListBoth, CameraThatChangesAddressGetsANewRowAndLosesTheOld) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    PruneLater(list);
    EXPECT_EQ(list.AddCamera(MakeCamera(1, "192.168.1.5")).nResult, ADD_INSERTED);
    EXPECT_EQ(list.Count(), 2);
    PruneResult p = PruneLater(list);
    EXPECT_EQ(p.vecChanges, (std::vector<RowChange>{{RowChange::kDelete, 0}}));
    EXPECT_EQ(Addresses(list), std::vector<std::string>{"192.168.1.5"});
    // The old key is gone from the lookup too: it comes back as a new row.
    EXPECT_EQ(list.AddCamera(MakeCamera(1, "10.0.0.5")).nRow, 1);
}

TEST_P(CameraListBoth, ChangedTextsRefreshTheRowInPlaceAtThePrune) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5", "front"));
    list.AddCamera(MakeCamera(2, "10.0.0.6", "back"));
    list.AddCamera(MakeCamera(3, "10.0.0.7", "yard"));
    list.AddCamera(MakeCamera(2, "10.0.0.6", "garage", 81));
    // Blanks around a text do not count as a change.
    list.AddCamera(MakeCamera(3, "10.0.0.7", "yard "));
    PruneResult p = PruneLater(list);
    EXPECT_EQ(p.vecChanges, (std::vector<RowChange>{{RowChange::kRefresh, 1}}));
    EXPECT_EQ(list.Rows()[1], (CameraRow{L"T", L"garage", L"10.0.0.6", L"81"}));
    EXPECT_EQ(list.Rows()[2].strName, L"yard");
    // New firmware of another class: the mode letter is renewed as well.
    list.AddCamera(MakeCamera(1, "10.0.0.5", "front", 80, 2));
    list.AddCamera(MakeCamera(2, "10.0.0.6", "garage", 81));
    list.AddCamera(MakeCamera(3, "10.0.0.7", "yard "));
    p = PruneLater(list);
    EXPECT_EQ(p.vecChanges, (std::vector<RowChange>{{RowChange::kRefresh, 0}}));
    EXPECT_EQ(list.Rows()[0].strMode, L"F");
}

TEST_P(CameraListBoth, SelectedCameraPrunedClearsTheSelection) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    list.AddCamera(MakeCamera(2, "10.0.0.6"));
    ASSERT_TRUE(list.Select(1));
    PruneLater(list);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    PruneResult p = PruneLater(list);
    EXPECT_TRUE(p.bSelectionCleared);
    EXPECT_EQ(list.CurSel(), -1);
    // Nothing selected any more: a later prune has no selection to clear.
    EXPECT_FALSE(PruneLater(list).bSelectionCleared);
}

TEST_P(CameraListBoth, PruneAboveTheSelectionKeepsNamingTheSameCamera) {
    CCameraList list(GetParam(), TestClock);
    for (uint8_t i = 1; i <= 5; ++i) list.AddCamera(MakeCamera(i, "10.0.0." + std::to_string(i)));
    ASSERT_TRUE(list.Select(3));  // 10.0.0.4
    PruneLater(list);
    // Cameras 1, 3 (above) and 5 (below) fall silent.
    for (uint8_t i : {2, 4}) list.AddCamera(MakeCamera(i, "10.0.0." + std::to_string(i)));
    PruneResult p = PruneLater(list);
    EXPECT_FALSE(p.bSelectionCleared);
    EXPECT_EQ(p.vecChanges,
              (std::vector<RowChange>{
                  {RowChange::kDelete, 0}, {RowChange::kDelete, 1}, {RowChange::kDelete, 2}}));
    ASSERT_EQ(list.CurSel(), 1);
    EXPECT_EQ(zv::FieldText(list.Cameras()[list.CurSel()].params.szIP), "10.0.0.4");
}

TEST_P(CameraListBoth, EmptiedListClearsTheSelection) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    list.Select(0);
    PruneLater(list);
    PruneResult p = PruneLater(list);
    EXPECT_TRUE(p.bSelectionCleared);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurSel(), -1);
}

TEST_P(CameraListBoth, BusyListDropsAddsAndSkipsWalkers) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    ASSERT_TRUE(list.TryLock());
    EXPECT_FALSE(list.TryLock());
    EXPECT_EQ(list.AddCamera(MakeCamera(2, "10.0.0.6")).nResult, ADD_DROPPED);
    EXPECT_FALSE(PruneLater(list).bDone);
    std::wstring ip;
    int port = 0;
    EXPECT_EQ(list.FindCameraByMac(L"00:1A:2B:3C:4D:01", ip, port), 0);
    std::string text = "x";
    EXPECT_FALSE(list.BuildExport(text));
    list.Unlock();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindCameraByMac(L"00:1A:2B:3C:4D:01", ip, port), 1);
}

TEST_P(CameraListBoth, FindCameraByMacMatchesTheExactUpperCaseText) {
    CCameraList list(GetParam(), TestClock);
    CameraEntry a = MakeCamera(0xAB, " 10.0.0.5 ", "a", 8080);
    list.AddCamera(a);
    list.AddCamera(MakeCamera(0xAB, "10.0.0.9", "b", 81));
    std::wstring ip = L"unchanged";
    int port = -1;
    EXPECT_EQ(list.FindCameraByMac(L"00:1a:2b:3c:4d:ab", ip, port), 0);
    EXPECT_EQ(list.FindCameraByMac(L"001A2B3C4DAB", ip, port), 0);
    EXPECT_EQ(ip, L"unchanged");
    EXPECT_EQ(port, -1);
    EXPECT_EQ(list.FindCameraByMac(L"00:1A:2B:3C:4D:AB", ip, port), 1);
    EXPECT_EQ(ip, L"10.0.0.5");  // the first in row order, trimmed
    EXPECT_EQ(port, 8080);
}

TEST_P(CameraListBoth, SelectCopiesTheEntryAndClearEmptiesEverything) {
    CCameraList list(GetParam(), TestClock);
    list.AddCamera(MakeCamera(1, "10.0.0.5", "one"));
    list.AddCamera(MakeCamera(2, "10.0.0.6", "two"));
    EXPECT_TRUE(list.Select(1));
    EXPECT_EQ(zv::FieldText(list.CurEntry().params.szName), "two");
    EXPECT_FALSE(list.Select(5));
    EXPECT_EQ(list.CurSel(), -1);
    EXPECT_EQ(list.CurEntry().params.nHttpPort, 0);
    list.Select(0);
    EXPECT_EQ(list.Clear(), 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(list.CurSel(), -1);
    EXPECT_EQ(list.AddCamera(MakeCamera(2, "10.0.0.6")).nRow, 0);
}

// Random replies, silences and prunes: the indexed list, the plain walk and a view
// applying the reported changes must agree at every step.
TEST(CameraList, IndexedMergeMatchesTheInOrderWalkAndTheViewMirrorsIt) {
    std::mt19937 rng(12345);
    CCameraList indexed(true, TestClock), walked(false, TestClock);
    ShadowView view;
    for (int step = 0; step < 4000; ++step) {
        g_nowMs += rng() % 300;  // some silent cameras are still within their 4 s
        if (rng() % 10 == 0) {
            PruneResult a = indexed.Prune();
            PruneResult b = walked.Prune();
            ASSERT_EQ(a.vecChanges, b.vecChanges);
            ASSERT_EQ(a.bSelectionCleared, b.bSelectionCleared);
            view.Apply(indexed, a.vecChanges);
            // A selection that survives still names the camera that was clicked.
            if (indexed.CurSel() >= 0) {
                const CameraParams& sel = indexed.Cameras()[indexed.CurSel()].params;
                ASSERT_EQ(std::memcmp(sel.byMacAddr, indexed.CurEntry().params.byMacAddr, 6), 0);
                ASSERT_STREQ(sel.szIP, indexed.CurEntry().params.szIP);
            }
        } else if (rng() % 10 == 0 && indexed.Count() > 0) {
            int row = static_cast<int>(rng() % static_cast<unsigned>(indexed.Count()));
            indexed.Select(row);
            walked.Select(row);
        } else {
            uint8_t mac = static_cast<uint8_t>(rng() % 8);
            std::string ip = "10.0.0." + std::to_string(rng() % 6);
            std::string name = "n" + std::to_string(rng() % 3);
            CameraEntry e = MakeCamera(mac, ip, name, static_cast<uint16_t>(80 + rng() % 2));
            AddResult a = indexed.AddCamera(e);
            AddResult b = walked.AddCamera(e);
            ASSERT_EQ(a.nResult, b.nResult);
            ASSERT_EQ(a.nRow, b.nRow);
            view.Apply(indexed, a);
        }
        ASSERT_EQ(Addresses(indexed), Addresses(walked));
        ASSERT_EQ(indexed.Rows(), walked.Rows());
        ASSERT_EQ(view.rows, indexed.Rows()) << "step " << step;
        ASSERT_EQ(indexed.CurSel(), walked.CurSel());
    }
}

// Find pressed twice in quick succession, 2000 cameras whose replies spread over 1.5 s:
// the searches and prunes come as the scheduler sends them (the second Find waits out the
// first one's 200 ms prune delay). Every camera answers every search until 10 s, so none
// may leave the list; after that each must go 4 to 8 s after its last reply.
TEST(CameraList, DoubleFindWithSpreadRepliesKeepsEveryCameraAndSilenceStillPrunes) {
    constexpr int kCameras = 2000;
    constexpr uint64_t kSpreadMs = 1500, kLastSearchAnswered = 10000;
    const uint64_t kSearches[] = {0, 2000, 4000, 4300, 4500, 6500, 8500, 10500, 12500, 14500};
    const uint64_t kPrunes[] = {2200, 4500, 4700, 8700, 12700, 16700};
    std::multimap<uint64_t, int> events;  // time -> camera that answers (-1: prune)
    for (uint64_t t : kSearches)
        for (int k = 0; k < kCameras && t < kLastSearchAnswered; ++k)
            events.emplace(t + kSpreadMs * k / kCameras, k);
    for (uint64_t t : kPrunes) events.emplace(t, -1);  // after the replies of the same ms

    CCameraList list(true, TestClock);
    std::vector<uint64_t> lastReply(kCameras, 0);
    std::vector<bool> listed(kCameras, false);
    const uint64_t t0 = 1000000;
    for (const auto& [t, k] : events) {
        g_nowMs = t0 + t;
        if (k >= 0) {
            list.AddCamera(MakeCamera(static_cast<uint8_t>(k), "10.0." + std::to_string(k)));
            lastReply[k] = t;
            listed[k] = true;
            continue;
        }
        list.Prune();
        if (t < kLastSearchAnswered) {
            ASSERT_EQ(list.Count(), kCameras) << "prune at " << t;
            continue;
        }
        std::set<std::string> kept;
        for (const CameraEntry& e : list.Cameras()) kept.insert(zv::FieldText(e.params.szIP));
        for (int c = 0; c < kCameras; ++c) {
            const bool bNow = kept.count("10.0." + std::to_string(c)) > 0;
            const uint64_t silent = t - lastReply[c];
            if (silent < CAMERA_SILENT_MS) {
                ASSERT_TRUE(bNow) << c << " at " << t;
            }
            if (listed[c] && !bNow) {
                ASSERT_GE(silent, CAMERA_SILENT_MS) << c << " at " << t;
            }
            if (bNow) {
                ASSERT_LE(silent, 8200u) << c << " still listed at " << t;
            }
            listed[c] = bNow;
        }
    }
    EXPECT_EQ(list.Count(), 0);
}

TEST(CameraList, ClearWaitsForAWalkerOnAnotherThread) {
    CCameraList list;
    list.AddCamera(MakeCamera(1, "10.0.0.5"));
    ASSERT_TRUE(list.TryLock());
    std::atomic<bool> bCleared{false};
    std::atomic<pid_t> tid{0};
    std::thread t([&] {
        tid = testsupport::ThisThreadId();
        list.Clear();
        bCleared = true;
    });
    // The clearing thread asleep (on the list's lock): had it not waited, it would be done.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!bCleared && !testsupport::AsleepInKernel(tid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(bCleared);
    EXPECT_EQ(list.Count(), 1);
    list.Unlock();
    t.join();
    EXPECT_TRUE(bCleared);
    EXPECT_EQ(list.Count(), 0);
}

TEST(CameraList, CountTextFollowsTheLanguage) {
    EXPECT_EQ(CountText(3), L"Count:3");
    SetLanguage(1);
    EXPECT_EQ(CountText(0), L"共有摄像机:0");
    SetLanguage(0);
}

INSTANTIATE_TEST_SUITE_P(IndexAndWalk, CameraListBoth, ::testing::Bool());

}  // namespace
