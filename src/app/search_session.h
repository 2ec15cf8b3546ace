// One search on one adapter, for every front end: the engine and the scheduler bound to
// one address, the WS-Discovery finder beside them, the camera list they feed (merge and
// prune; the finder's devices are rows too), and the settings requests with their
// answers. Callers never touch the engine's or the scheduler's members: Start
// and Stop carry out the start and stop orders (bind address, listener, scheduler; then
// scheduler, socket and callback, listener).
//
// Threads: the listener, the scheduler and the finder only post into the inbox. Everything else runs
// on the thread that owns the session (the UI thread of a window, the command line's
// main thread), which handles the inbox either in slices (Drain, after the wake function
// asked for it) or by waiting on it (Pump). What happened reaches the owner as typed
// events through the observer.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/sink_queue.h"
#include "base/message.h"
#include "camlist/camera_list.h"
#include "discovery/search_engine.h"
#include "discovery/search_scheduler.h"
#include "wsd/wsd_finder.h"

// Which protocols a search speaks: ours, WS-Discovery, or both.
enum class SearchProtocol { kVendor, kWsd, kAll };
// "vendor", "wsd" or "all"; false for anything else.
bool ParseSearchProtocol(std::string_view s, SearchProtocol& out);

struct SearchEvent {
    enum Kind {
        kFound,           // a search reply: pEntry, and what the list did with it (add)
        kPruned,          // a prune ran (prune.bDone false: the list was busy)
        kSettingsAnswer,  // a camera answered a settings request: byMac, nCode, bAwaited
        kSendFailed,      // a search or settings send failed (result 2); bAwaited as below
        kSetupFailed,     // the socket could not be set up for a pass (result 1)
        kDeviceSeen,      // a ProbeMatch or Hello: pDevice, and what the list did (add)
        kDeviceGone,      // a Bye: the row changes (prune)
        kProbeSent,       // a Probe went out: the devices' prune (prune)
    };
    Kind nKind = kFound;
    const CameraEntry* pEntry = nullptr;
    const DeviceSighting* pDevice = nullptr;
    AddResult add;
    PruneResult prune;
    uint8_t byMac[6] = {};
    int32_t nCode = 0;  // SET_RESULT_OK, _BAD_AUTH, _NO_RIGHT
    // The answer is the first one for the request that waits (same MAC), which it ends;
    // for kSendFailed, a request was waiting (and now counts as failed). Answers for other
    // cameras, late duplicates and answers with no request waiting have it false.
    bool bAwaited = false;
};

// Start results.
constexpr int SEARCH_STARTED = 1;
constexpr int SEARCH_NO_LISTENER = 0;    // string 119
constexpr int SEARCH_NO_SCHEDULER = -1;  // string 120

class CSearchSession : public zv::IMessageSink {
public:
    // wake: called from any thread when messages wait and no drain is pending; the owner
    // then calls Drain on its own thread. Without it the owner pumps (Pump).
    explicit CSearchSession(std::function<void()> wake = nullptr);
    ~CSearchSession() override;
    CSearchSession(const CSearchSession&) = delete;
    CSearchSession& operator=(const CSearchSession&) = delete;

    // Before Start: the protocols the search speaks (default both).
    void SetProtocol(SearchProtocol nProtocol) { m_nProtocol = nProtocol; }
    SearchProtocol Protocol() const { return m_nProtocol; }
    bool SpeaksVendor() const { return m_nProtocol != SearchProtocol::kWsd; }
    bool SpeaksWsd() const { return m_nProtocol != SearchProtocol::kVendor; }

    // Binds to strBindIP and starts the listener and the scheduler (SEARCH_STARTED), or
    // says which did not start; a half-started search is stopped again. The finder of
    // WS-Discovery starts beside them (its first Probe at once); our cameras are searched
    // without it when it cannot bind.
    int Start(const std::wstring& strBindIP);
    // Stops the search and drops the messages of the stopped search still queued. The
    // list stays as it is (Clear it for another adapter).
    void Stop();
    bool IsRunning() const { return m_bRunning; }

    // Find: a search pass at once (and a prune 200 ms after it), and a Probe.
    bool SearchNow();
    // Sends entry's params as a settings request; from now on the request waits for the
    // answer of that MAC (replacing any request that waited). False when the scheduler
    // would not take it.
    // A device row of WS-Discovery is refused: no request of ours goes to another maker's
    // device.
    bool SendSettings(const CameraEntry& entry);
    // No request waits any more (the user moved on to another adapter).
    void ForgetRequest() { m_bHaveTarget = false; }
    bool RequestWaiting() const { return m_bHaveTarget; }
    // The answer to the last request: 0 while none came, else SET_RESULT_* or 2 for a
    // failed send.
    int32_t SettingsResult() const { return m_nSetResult; }

    // Receives every event Drain and Pump handle.
    void SetObserver(std::function<void(const SearchEvent&)> fn) { m_observer = std::move(fn); }

    // Handles queued messages for up to nSliceMs (0: until the inbox is empty). Returns
    // true when messages remain; the wake function has then been asked again.
    bool Drain(uint32_t nSliceMs);
    // Waits for and handles messages until nMs have passed, bDone() returns true or the
    // interrupt check does.
    void Pump(uint32_t nMs, const std::function<bool()>& bDone = nullptr);
    // What ends every Pump early (a stop request of the command line).
    void SetInterrupt(std::function<bool()> fn) { m_interrupt = std::move(fn); }
    // Any thread: ends a running Pump's wait so it looks at bDone and the interrupt
    // again (the command line calls it when a stop request comes).
    void WakePump();

    // The newest entry received for a MAC text ("AA:BB:..", upper case) while the list
    // holds that MAC; false if none.
    bool LatestEntry(const std::wstring& strMac, CameraEntry& out) const;
    size_t LatestCount() const { return m_mapLatest.size(); }

    // Passes that failed: the socket could not be set up (1) or a send failed (2).
    int SetupFailures() const { return m_nSetupFailures; }
    int SendFailures() const { return m_nSendFailures; }

    CCameraList& List() { return m_list; }
    // The engine and the scheduler, for reading only (their bind address and threads).
    const COstrel& Finder() const { return m_finder; }
    const CUpdateThread& Scheduler() const { return m_updateThread; }
    size_t Pending() { return m_inbox.Size(); }
    // Replies the inbox dropped at its bound (see CSinkQueue).
    uint64_t InboxDropped() { return m_inbox.Dropped(); }

    // zv::IMessageSink, any thread (the scheduler posts here).
    bool PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) override;
    // Any thread (the finder's): what WS-Discovery heard, into the inbox.
    void OnWsdEvent(const zv::wsd::WsdEvent& e);

private:
    static void OnSearchEvent(int32_t nEvent, void* pData, void* pUser);
    void Push(SinkMessage msg);
    void Handle(SinkMessage& msg);
    void OnSettingsAnswer(const SinkMessage& msg);
    void HandleDevice(SinkMessage& msg);
    void ForgetPrunedMacs();
    void Emit(const SearchEvent& e) {
        if (m_observer) m_observer(e);
    }

    std::function<void()> m_wake;
    CSinkQueue m_inbox;
    std::atomic<bool> m_bAccepting{true};
    COstrel m_finder;
    CUpdateThread m_updateThread;
    zv::wsd::CWsdFinder m_wsd;
    CCameraList m_list;
    bool m_bRunning = false;
    SearchProtocol m_nProtocol = SearchProtocol::kAll;
    uint8_t m_byTargetMac[6] = {};
    bool m_bHaveTarget = false;
    int32_t m_nSetResult = 0;
    int m_nSetupFailures = 0;
    int m_nSendFailures = 0;
    std::unordered_map<uint64_t, CameraEntry> m_mapLatest;  // newest entry per listed MAC
    std::function<void(const SearchEvent&)> m_observer;
    std::function<bool()> m_interrupt;
};
