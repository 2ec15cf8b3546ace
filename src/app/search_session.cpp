/*
 * Carries search traffic to the thread that drains the inbox: the vendor listener and the
 * WS-Discovery finder only queue SinkMessages from their own threads, and Handle then applies each
 * message to the camera list and emits a SearchEvent. Start brings up the vendor listener and its
 * scheduler, then the WS-Discovery finder, according to the protocols spoken. Stop takes them down
 * and drops queued search traffic. SendSettings posts one request to the scheduler and records its
 * target MAC, so that only that camera's first answer, or a send failure, is marked awaited. The
 * newest entry of each listed MAC is kept for LatestEntry.
 */
#include "app/search_session.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <unordered_set>

#include "base/app_messages.h"
#include "base/clock.h"
#include "base/message_queue.h"
#include "diag/trace.h"

namespace {

// The six MAC bytes fill the low bytes of a zeroed 64-bit key and the two high bytes stay zero, so
// equal MACs give equal keys; the key is used only for lookup.
uint64_t MacKey(const uint8_t* byMac) {
    uint64_t k = 0;
    std::memcpy(&k, byMac, 6);
    return k;
}

// Traffic that belongs to one running search and goes stale when it stops. Settings answers and
// codes 1 and 2 of WM_SEARCH_RESULT are not in this set, so they survive Stop.
bool IsSearchMessage(const SinkMessage& m) {
    return m.message == WM_SEARCH_PRUNE || m.message == WM_DEVICE_SEEN ||
           m.message == WM_DEVICE_BYE || m.message == WM_DEVICE_PROBED ||
           (m.message == WM_SEARCH_RESULT && m.wParam == zv::WPARAM(SEARCH_EVENT_FOUND));
}

// A device as the list keeps it: ONVIF when it lists an ONVIF type, else another device;
// named by its name scope, else by its hardware scope.
DeviceSighting SightingOf(const zv::wsd::WsdEndpoint& ep) {
    DeviceSighting d;
    d.strEndpoint = ep.strAddress;
    // Either ONVIF type bit is enough: an endpoint with only TYPE_NVT set becomes kOnvif.
    d.nKind = ep.nTypes & (zv::wsd::TYPE_NVT | zv::wsd::TYPE_ONVIF_DEVICE) ? RowKind::kOnvif
                                                                          : RowKind::kDevice;
    d.strName = ep.strName.empty() ? ep.strHardware : ep.strName;
    d.strIP = ep.strIP;
    d.nPort = ep.nPort;
    d.strMac = ep.strMac;
    d.strXAddr = ep.strXAddr;
    return d;
}

}  // namespace

// Only the exact lower-case words match; any other text returns false and leaves out as it was.
bool ParseSearchProtocol(std::string_view s, SearchProtocol& out) {
    if (s == "vendor")
        out = SearchProtocol::kVendor;
    else if (s == "wsd")
        out = SearchProtocol::kWsd;
    else if (s == "all")
        out = SearchProtocol::kAll;
    else
        return false;
    return true;
}

CSearchSession::CSearchSession(std::function<void()> wake) : m_wake(std::move(wake)) {}

// After Stop, clearing m_bAccepting makes PostMessage, OnSearchEvent and OnWsdEvent turn away
// anything that still arrives.
CSearchSession::~CSearchSession() {
    Stop();
    m_bAccepting = false;
}

void CSearchSession::Push(SinkMessage msg) {
    if (m_inbox.Push(std::move(msg)) && m_wake) m_wake();
}

// Only a found camera takes lParam, as the block it points to; every other message keeps just
// message and wParam.
bool CSearchSession::PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) {
    if (!m_bAccepting) return false;
    SinkMessage msg;
    msg.message = message;
    msg.wParam = wParam;
    // From here on the inbox owns the block.
    if (message == WM_SEARCH_RESULT && wParam == zv::WPARAM(SEARCH_EVENT_FOUND))
        msg.pBlock.reset(reinterpret_cast<CameraEntry*>(lParam));
    Push(std::move(msg));
    return true;
}

// Listener thread: touches nothing but the inbox.
void CSearchSession::OnSearchEvent(int32_t nEvent, void* pData, void* pUser) {
    // pData belongs to the caller, so a found camera is copied into an owned block, and a settings
    // answer keeps only the six MAC bytes of its CameraParams. Any other event code is dropped.
    auto* self = static_cast<CSearchSession*>(pUser);
    if (self == nullptr || pData == nullptr || !self->m_bAccepting) return;
    SinkMessage msg;
    msg.message = WM_SEARCH_RESULT;
    msg.wParam = zv::WPARAM(nEvent);
    if (nEvent == SEARCH_EVENT_FOUND) {
        msg.pBlock = std::make_unique<CameraEntry>(*static_cast<const CameraEntry*>(pData));
    } else if (nEvent == SET_RESULT_OK || nEvent == SET_RESULT_BAD_AUTH ||
               nEvent == SET_RESULT_NO_RIGHT) {
        std::memcpy(msg.byMac, static_cast<const CameraParams*>(pData)->byMacAddr, 6);
    } else {
        return;
    }
    self->Push(std::move(msg));
}

// A sent probe becomes one WM_DEVICE_PROBED without payload, and a failed probe is only traced. A
// hello or bye fans out into one message per endpoint.
void CSearchSession::OnWsdEvent(const zv::wsd::WsdEvent& e) {
    if (!m_bAccepting) return;
    if (e.nKind == zv::wsd::WsdEvent::kProbeSent) {
        SinkMessage msg;
        msg.message = WM_DEVICE_PROBED;
        Push(std::move(msg));
        return;
    }
    if (e.nKind == zv::wsd::WsdEvent::kSendFailed) {
        TraceOut("\n WS-Discovery probe not sent");
        return;
    }
    if (e.pMessage == nullptr) return;
    // Every kind other than kBye that carries a message counts as a sighting.
    const uint32_t message = e.nKind == zv::wsd::WsdEvent::kBye ? WM_DEVICE_BYE : WM_DEVICE_SEEN;
    for (const zv::wsd::WsdEndpoint& ep : e.pMessage->vecEndpoints) {
        if (ep.strAddress.empty()) continue;  // nothing to key the row on
        SinkMessage msg;
        msg.message = message;
        msg.pDevice = std::make_unique<DeviceSighting>(SightingOf(ep));
        Push(std::move(msg));
    }
}

// With kAll, a finder that fails to start still returns SEARCH_STARTED, because the vendor
// listener runs. With kWsd alone the same failure returns SEARCH_NO_LISTENER, leaves m_bRunning
// false and makes a later Stop do nothing.
int CSearchSession::Start(const std::wstring& strBindIP) {
    if (SpeaksVendor()) {
        m_finder.SetBindIPAddr(strBindIP);
        if (!m_finder.OpenListenThread(&CSearchSession::OnSearchEvent, this))
            return SEARCH_NO_LISTENER;
        m_bRunning = true;  // the listener runs; stopping it is due from here on
        TraceOut("\n OpenListenThread");
        // m_bRunning is already set at this point, so this Stop does tear the listener down again.
        if (!m_updateThread.Start(this, &m_finder)) {
            Stop();
            return SEARCH_NO_SCHEDULER;
        }
    }
    if (SpeaksWsd()) {
        const bool bWsd = m_wsd.Start(strBindIP, [this](const zv::wsd::WsdEvent& e) {
            OnWsdEvent(e);
        }) != 0;
        // Our own cameras are found without it; alone, the search has nothing to listen with.
        if (!bWsd) TraceOut("\n WS-Discovery finder not started");
        if (!bWsd && !SpeaksVendor()) return SEARCH_NO_LISTENER;
        m_bRunning = true;
    }
    return SEARCH_STARTED;
}

// m_bRunning makes a second call return at once. So does a call after a Start that failed before
// any part ran.
void CSearchSession::Stop() {
    if (!m_bRunning) return;
    m_bRunning = false;
    m_wsd.Stop();
    // Scheduler first, so that nothing is sent on the closing socket.
    m_updateThread.ReleaseUpdateThread();
    m_finder.m_bSearchOk = 0;
    m_finder.m_bSockInit = 0;
    m_finder.uninitsocket();
    m_finder.m_pfnCallback = nullptr;
    m_finder.m_pUser = nullptr;
    m_finder.CloseListenThread();
    // Cameras, devices and prunes of the stopped search still queued belong to its adapter.
    m_inbox.RemoveIf(IsSearchMessage);
}

// A busy list lock means nothing is asked for, and the result is false. Otherwise the result is
// true when the scheduler took WM_SEARCH_NOW or when a running finder was asked to probe.
bool CSearchSession::SearchNow() {
    if (!m_list.TryLock()) return false;
    const uint32_t nThread = m_updateThread.m_nThreadId;
    bool bPosted = nThread != 0 && zv::PostThreadMessage(nThread, WM_SEARCH_NOW, 0, 0);
    if (m_wsd.IsRunning()) {
        m_wsd.ProbeNow();
        bPosted = true;
    }
    m_list.Unlock();
    return bPosted;
}

// Device rows cannot be set this way. m_nSetResult goes back to 0, so a send failure or an answer
// from the target can end the new wait.
bool CSearchSession::SendSettings(const CameraEntry& entry) {
    if (IsDeviceRow(entry)) return false;
    m_nSetResult = 0;
    std::memcpy(m_byTargetMac, entry.params.byMacAddr, 6);
    // This stays false until the post succeeds, so a request that never left is never marked
    // awaited.
    m_bHaveTarget = false;
    const uint32_t nThread = m_updateThread.m_nThreadId;
    CameraEntry* block = NewSettingsEntry(entry);
    // From a successful post on the scheduler owns the block.
    if (nThread == 0 ||
        !zv::PostThreadMessage(nThread, WM_SEND_SETTINGS, reinterpret_cast<zv::WPARAM>(block), 0)) {
        FreeSettingsEntry(block);
        return false;
    }
    m_bHaveTarget = true;
    return true;
}

// Messages are handled until the inbox is empty or nSliceMs has passed since the start, where 0
// means no limit. The time is checked after each message, so every call handles at least one
// message if any is queued. With a 3 ms slice, a message that finishes at 3 ms ends the call. When
// messages remain, m_wake asks for another drain and the result is true.
bool CSearchSession::Drain(uint32_t nSliceMs) {
    m_inbox.BeginDrain();
    const uint64_t nStart = zv::TickCount64();
    SinkMessage msg;
    while (m_inbox.Pop(msg)) {
        Handle(msg);
        // e.pEntry of the emitted event points into this block, so a listener that keeps a found
        // camera must copy it during Emit.
        msg.pBlock.reset();
        if (nSliceMs && zv::TickCount64() - nStart >= nSliceMs) break;
    }
    if (!m_inbox.NeedsDrain()) return false;
    if (m_wake) m_wake();
    return true;
}

// Handles messages on the calling thread until bDone or m_interrupt holds, or until nMs of program
// time has passed. Both conditions are checked after every message, so the loop returns as soon as
// one holds.
void CSearchSession::Pump(uint32_t nMs, const std::function<bool()>& bDone) {
    const uint64_t end = zv::TickCount64() + nMs;
    auto done = [&] { return (bDone && bDone()) || (m_interrupt && m_interrupt()); };
    for (;;) {
        if (done()) return;
        const uint64_t now = zv::TickCount64();
        if (now >= end) return;
        // One wait to the deadline: a message or WakePump (a stop request) ends it. The
        // inbox waits in real time, the deadline is program time.
        const double realMs = std::ceil(static_cast<double>(end - now) / zv::TimeScale());
        // A wait that timed out goes back to check the conditions and the deadline.
        if (!m_inbox.WaitFor(static_cast<uint32_t>(realMs))) continue;
        m_inbox.BeginDrain();
        SinkMessage msg;
        while (m_inbox.Pop(msg)) {
            Handle(msg);
            msg.pBlock.reset();
            if (done()) return;
        }
    }
}

// Pushed on the inbox directly, so m_wake is not called. The message carries nothing Handle acts
// on; its only effect is to end Pump's WaitFor.
void CSearchSession::WakePump() { m_inbox.Push(SinkMessage{}); }

// A bye or a sighting without its DeviceSighting is dropped without an event. e.pDevice points
// into msg, so it is valid only during Emit.
void CSearchSession::HandleDevice(SinkMessage& msg) {
    SearchEvent e;
    if (msg.message == WM_DEVICE_PROBED) {
        e.nKind = SearchEvent::kProbeSent;
        e.prune = m_list.DevicesProbed();
    } else if (msg.message == WM_DEVICE_BYE && msg.pDevice) {
        e.nKind = SearchEvent::kDeviceGone;
        e.prune = m_list.RemoveDevice(msg.pDevice->strEndpoint);
    } else if (msg.message == WM_DEVICE_SEEN && msg.pDevice) {
        e.nKind = SearchEvent::kDeviceSeen;
        e.pDevice = msg.pDevice.get();
        e.add = m_list.AddDevice(*msg.pDevice);
    } else {
        return;
    }
    Emit(e);
}

void CSearchSession::Handle(SinkMessage& msg) {
    SearchEvent e;
    if (msg.message == WM_DEVICE_SEEN || msg.message == WM_DEVICE_BYE ||
        msg.message == WM_DEVICE_PROBED)
        return HandleDevice(msg);
    if (msg.message == WM_SEARCH_PRUNE) {
        e.nKind = SearchEvent::kPruned;
        e.prune = m_list.Prune();
        // Only a prune that changed rows pays for rebuilding the set of live MACs.
        if (!e.prune.vecChanges.empty()) ForgetPrunedMacs();
        Emit(e);
        return;
    }
    if (msg.message != WM_SEARCH_RESULT) return;
    switch (msg.wParam) {
        case zv::WPARAM(SEARCH_EVENT_FOUND):
            if (!msg.pBlock) return;
            e.nKind = SearchEvent::kFound;
            e.pEntry = msg.pBlock.get();
            e.add = m_list.AddCamera(*msg.pBlock);
            // A dropped camera leaves the newest-entry map as it was.
            if (e.add.nResult != ADD_DROPPED)
                m_mapLatest[MacKey(msg.pBlock->params.byMacAddr)] = *msg.pBlock;
            Emit(e);
            return;
        case 1:
            ++m_nSetupFailures;
            e.nKind = SearchEvent::kSetupFailed;
            Emit(e);
            return;
        case 2:
            ++m_nSendFailures;
            e.nKind = SearchEvent::kSendFailed;
            // A send failure ends the wait only when a request is awaited and no answer has come
            // yet. It then records 2, and because the target is cleared, a late answer from that
            // camera is emitted as not awaited.
            e.bAwaited = m_bHaveTarget && m_nSetResult == 0;
            if (e.bAwaited) {
                m_nSetResult = 2;
                m_bHaveTarget = false;
            }
            Emit(e);
            return;
        case zv::WPARAM(SET_RESULT_OK):
        case zv::WPARAM(SET_RESULT_BAD_AUTH):
        case zv::WPARAM(SET_RESULT_NO_RIGHT):
            OnSettingsAnswer(msg);
            return;
        default:
            return;
    }
}

void CSearchSession::OnSettingsAnswer(const SinkMessage& msg) {
    SearchEvent e;
    e.nKind = SearchEvent::kSettingsAnswer;
    e.nCode = static_cast<int32_t>(msg.wParam);
    std::memcpy(e.byMac, msg.byMac, 6);
    // Only the first answer of the camera the waiting request went to ends it; a
    // neighbour's answer, broadcast on the same segment, is not ours.
    e.bAwaited = m_bHaveTarget && std::memcmp(m_byTargetMac, msg.byMac, 6) == 0;
    // A second answer from the same camera finds m_bHaveTarget false, so it is emitted as not
    // awaited and m_nSetResult keeps the first code.
    if (e.bAwaited) {
        m_bHaveTarget = false;
        m_nSetResult = e.nCode;
    }
    Emit(e);
}

// The newest entry per MAC is kept only while the list holds that MAC, so a stream of
// cameras that come and go never grows it.
void CSearchSession::ForgetPrunedMacs() {
    std::unordered_set<uint64_t> live;
    live.reserve(m_list.Cameras().size());
    for (const CameraEntry& e : m_list.Cameras()) live.insert(MacKey(e.params.byMacAddr));
    std::erase_if(m_mapLatest, [&](const auto& kv) { return live.count(kv.first) == 0; });
    // Shrinks the table after a large prune: with 10 entries left and 1000 buckets, 1000 exceeds 4
    // × 74 = 296, so rehash(0) reduces the table to what 10 entries need.
    if (m_mapLatest.bucket_count() > 4 * (m_mapLatest.size() + 64)) m_mapLatest.rehash(0);
}

// Text that does not parse as six colon-separated hex pairs returns false, and out is written only
// on success. Lower-case text parses but then fails the comparison below.
bool CSearchSession::LatestEntry(const std::wstring& strMac, CameraEntry& out) const {
    unsigned v[6];
    if (std::swscanf(strMac.c_str(), L"%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4],
                     &v[5]) != 6)
        return false;
    uint8_t mac[6];
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
    auto it = m_mapLatest.find(MacKey(mac));
    // The text must be exactly the MAC's ("AA:BB:..", upper case), as the list matches it.
    if (it == m_mapLatest.end() || MacText(it->second.params.byMacAddr) != strMac) return false;
    out = it->second;
    return true;
}
