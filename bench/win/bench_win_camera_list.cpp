// How the Windows main window copes with a big fleet, the same phases as the Qt window's
// benchmark: every camera answers each search pass until all are listed, then a fifth
// fall silent and the prunes delete them. The replies come in through the session's
// message port, as the listener thread hands them over (no simulated cameras in this
// process). Meanwhile a thread posts a time-stamped message to the UI thread every 2 ms
// and the message loop notes how late each is handled (as a click would wait).
//
//   bench_win_camera_list [cameras=10000] [time-scale=1] [probe-ms=2] [spread-ms=0]
// spread-ms spreads each pass's replies over that long (0: as fast as the feeder can post,
// faster than a gigabit segment carries 10,000 replies, about 40 ms).
// probe-ms 0 leaves the probe out (under Wine each posted message is a round trip to the
// wineserver: this shows what the probe itself costs).
#include "win/win_api.h"
#include <commctrl.h>
#include <winsock2.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/app_messages.h"
#include "base/clock.h"
#include "base/fixed_field.h"
#include "i18n/string_table.h"
#include "win/main_dlg.h"
#include "win_fakes.h"

namespace {

constexpr UINT kProbeMsg = WM_APP + 0x70;
constexpr uint32_t kPassMs = 2000;  // the search rhythm the cameras answer in

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Camera n of the fleet; a third are named in Chinese or Japanese, as on a mixed site.
CameraEntry FleetCamera(int n) {
    static const char* const kNames[] = {"Camera ", "\xE5\x89\x8D\xE9\x97\xA8 ",
                                         "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9 "};
    CameraEntry e{};
    const std::string ip =
        "10.77." + std::to_string(n / 250 + 1) + "." + std::to_string(n % 250 + 2);
    zv::CopyToField(e.params.szIP, ip);
    zv::CopyToField(e.params.szMask, "255.0.0.0");
    zv::CopyToField(e.params.szGateway, "10.77.0.254");
    zv::CopyToField(e.params.szDns1, "10.77.0.53");
    zv::CopyToField(e.params.szName, kNames[n % 3] + std::to_string(n));
    zv::CopyToField(e.params.szVersion, "1.2." + std::to_string(n % 7));
    zv::CopyToField(e.params.szUid, "UID" + std::to_string(n));
    const uint8_t mac[6] = {0x02, 0x5A, 0x56, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    std::memcpy(e.params.byMacAddr, mac, 6);
    e.params.nHttpPort = 80;
    e.bSeen = 1;
    return e;
}

double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Latency {
    std::vector<double> samples;
    double dWorst = 0;
    void Note(double ms) {
        samples.push_back(ms);
        dWorst = std::max(dWorst, ms);
    }
    void Print(const char* what) const {
        std::printf("event-loop latency while %-8s p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu samples)\n",
                    what, Pct(samples, 0.5), Pct(samples, 0.99), dWorst, samples.size());
    }
};

// Where the UI thread's time went: per message id, how often, in all and at most.
struct HandlerTimes {
    struct Figures {
        long n = 0;
        double dTotal = 0, dMax = 0;
    };
    std::map<UINT, Figures> byMsg;
    void Note(UINT msg, double ms) {
        Figures& f = byMsg[msg];
        ++f.n;
        f.dTotal += ms;
        f.dMax = std::max(f.dMax, ms);
    }
    void Print() const {
        for (const auto& [msg, f] : byMsg)
            if (f.dTotal >= 1.0)
                std::printf("  message 0x%04X: %6ld handled, %8.1f ms in all, longest %6.1f ms\n",
                            msg, f.n, f.dTotal, f.dMax);
    }
};
HandlerTimes g_handlers;

// The UI thread's loop: dispatches the window's messages and notes the probes' delays
// until done() holds or ms of real time passed; returns done().
bool RunLoop(CWinMainDlg& dlg, Latency& lat, Clock::time_point t0,
             const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() >= end) return done();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        // A message at a time, so that a loop never idle still sees its end.
        MSG msg;
        for (int n = 0; n < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (msg.hwnd == nullptr && msg.message == kProbeMsg) {
                lat.Note(MsSince(t0) - double(msg.lParam) / 1000.0);
                continue;
            }
            const Clock::time_point tMsg = Clock::now();
            if (!dlg.PreTranslate(msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            g_handlers.Note(msg.message, MsSince(tMsg));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int nCameras = argc > 1 ? std::atoi(argv[1]) : 10000;
    const double dScale = argc > 2 ? std::atof(argv[2]) : 1.0;
    const int nProbeMs = argc > 3 ? std::atoi(argv[3]) : 2;
    const int nSpreadMs = argc > 4 ? std::atoi(argv[4]) : 0;
    zv::SetTimeScale(dScale);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&icc);
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 0), &wsa);
    SetLanguage(0);

    std::vector<CameraEntry> fleet;
    for (int i = 0; i < nCameras; ++i) fleet.push_back(FleetCamera(i));
    // Boxes are counted, never shown: the null display driver could not answer them.
    CRecordingPrompts prompts;
    prompts.bLoginOk = false;
    // Its subnet holds the whole fleet (no row is flagged).
    CTestAdapters adapter;
    adapter.mask = "255.0.0.0";

    // Opening the window (under Wine 0.2-0.4 s: the common controls, fonts) and its first
    // paint are not part of the arrival: the probes and the fleet start once it is drawn.
    const Clock::time_point tOpen = Clock::now();
    auto dlg = std::make_unique<CWinMainDlg>(&prompts, &adapter);
    if (!dlg->Create(false)) {
        std::fprintf(stderr, "bench: the window did not open\n");
        return 1;
    }
    ::UpdateWindow(dlg->Hwnd());
    const double dOpenMs = MsSince(tOpen);
    {
        Latency unused;
        RunLoop(*dlg, unused, Clock::now(), [] { return false; }, 300);
        g_handlers = HandlerTimes{};
    }

    // The prober: a time stamp (microseconds since t0) every 2 ms to the UI thread.
    const Clock::time_point t0 = Clock::now();
    const DWORD nUiThread = ::GetCurrentThreadId();
    std::atomic<bool> bProbing{true};
    std::thread prober([&] {
        while (bProbing && nProbeMs > 0) {
            ::PostThreadMessageW(nUiThread, kProbeMsg, 0, LPARAM(MsSince(t0) * 1000.0));
            std::this_thread::sleep_for(std::chrono::milliseconds(nProbeMs));
        }
    });
    HWND list = dlg->List();
    auto rows = [&] { return int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };

    // The feeder stands for the listener and the scheduler: each pass every answering
    // camera's reply, and after every second pass a prune, in the scheduler's rhythm.
    std::atomic<bool> bFifthSilent{false};
    std::atomic<int> nPasses{0};
    std::atomic<bool> bFeeding{true};
    CSearchSession& session = dlg->Presenter().Session();
    std::atomic<double> dBurstMs{0};  // how long the first pass took to post
    std::thread feeder([&] {
        while (bFeeding) {
            const bool bSilent = bFifthSilent;
            const Clock::time_point tPass = Clock::now();
            for (int i = 0; i < nCameras && bFeeding; ++i) {
                if (bSilent && i % 5 == 0) continue;
                auto* p = new CameraEntry(fleet[size_t(i)]);
                if (!session.PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND, zv::LPARAM(p)))
                    delete p;
                // Spread: camera i goes out i * spread / n ms into the pass.
                if (nSpreadMs > 0 && i % 64 == 63)
                    std::this_thread::sleep_until(
                        tPass +
                        std::chrono::microseconds(int64_t(i) * nSpreadMs * 1000 / nCameras));
            }
            if (nPasses == 0) dBurstMs = MsSince(tPass);
            if (++nPasses % 2 == 0) session.PostMessage(WM_SEARCH_PRUNE, 0, 0);
            for (uint32_t slept = 0; slept < kPassMs && bFeeding; slept += 50) zv::Sleep(50);
        }
    });

    Latency arrive, prune;
    int nListedAtPass = 0;
    const bool bAll = RunLoop(*dlg, arrive, t0, [&] {
        if (rows() >= nCameras) nListedAtPass = nPasses;
        return nListedAtPass != 0;
    }, 11 * 2100);
    const double dListedS = MsSince(t0) / 1000.0;
    RunLoop(*dlg, arrive, t0, [] { return false; }, 100);  // probes queued behind the last

    // Every fifth camera falls silent.
    const int nSilent = (nCameras + 4) / 5;
    bFifthSilent = true;
    const Clock::time_point tPrune = Clock::now();
    const bool bPruned = RunLoop(*dlg, prune, t0, [&] { return rows() <= nCameras - nSilent; },
                                 int((CAMERA_SILENT_MS + 4 * 2100) / dScale) + 2000);
    const double dPrunedS = MsSince(tPrune) / 1000.0;
    RunLoop(*dlg, prune, t0, [] { return false; }, 100);
    const int nRowsAtEnd = rows();

    bFeeding = false;
    feeder.join();
    bProbing = false;
    prober.join();
    ::DestroyWindow(dlg->Hwnd());
    dlg.reset();

    std::printf(
        "cameras            %d (time scale %.1f, probe every %d ms, spread %d ms: a pass "
        "posted in %.1f ms)\n",
        nCameras, dScale, nProbeMs, nSpreadMs, dBurstMs.load());
    std::printf("window opened in   %.0f ms\n", dOpenMs);
    std::printf("all listed         %s, at fed pass %d, after %.2f s\n", bAll ? "yes" : "NO",
                nListedAtPass, dListedS);
    std::printf("rows at the end    %d\n", nRowsAtEnd);
    arrive.Print("they arrive");
    // Without the whole fleet listed the prune phase starts below its mark: no figure.
    if (bAll) {
        std::printf("%d silent cameras pruned  %s after %.2f s\n", nSilent,
                    bPruned ? "yes" : "NO", dPrunedS);
        prune.Print("pruning");
    } else {
        std::printf("%d silent cameras pruned  not measured (the fleet was never all listed)\n",
                    nSilent);
    }
    std::printf("boxes shown        %zu\n", prompts.boxes.size());
    std::printf("UI thread's handlers (1 ms or more in all):\n");
    g_handlers.Print();
    ::WSACleanup();
    return bAll && bPruned ? 0 : 2;
}
