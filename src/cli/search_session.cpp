/*
 * Runs one discovery search for the command line. The listener thread's callback copies each reply
 * and each settings answer onto this session's message queue, and Pump drains that queue on the
 * calling thread into the camera list and a map of the newest entry per MAC. Start must succeed
 * before SendSettings, which hands the request to the scheduler thread and records whose answer
 * counts.
 */
#include "cli/search_session.h"

#include <cstring>
#include <cwchar>
#include <unordered_set>

#include "base/app_messages.h"
#include "base/clock.h"
#include "base/message_queue.h"
#include "cli/stop_signals.h"

namespace {

// Copies the six MAC bytes into a zeroed 64-bit key, so equal MACs give equal keys and the two
// remaining bytes stay zero.
uint64_t MacKey(const uint8_t* byMac) {
    uint64_t k = 0;
    std::memcpy(&k, byMac, 6);
    return k;
}

void FreeDropped(const zv::Message& msg) {
    // Only found-camera messages carry a heap entry in lParam; settings answers carry 0, so
    // nothing else is freed.
    if (msg.message == WM_SEARCH_RESULT && msg.wParam == SEARCH_EVENT_FOUND)
        delete reinterpret_cast<CameraEntry*>(msg.lParam);
}

}  // namespace

CSearchSession::CSearchSession() : m_nQueue(zv::CreateThreadQueue()) {}

CSearchSession::~CSearchSession() {
    Stop();
    zv::DestroyThreadQueue(m_nQueue, FreeDropped);
}

bool CSearchSession::PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) {
    return zv::PostThreadMessage(m_nQueue, message, wParam, lParam);
}

// Listener thread: touches nothing but the queue (and the target MAC it only reads).
void CSearchSession::OnSearchEvent(int32_t nEvent, void* pData, void* pUser) {
    auto* self = static_cast<CSearchSession*>(pUser);
    if (self == nullptr || pData == nullptr) return;
    if (nEvent == SEARCH_EVENT_FOUND) {
        // The reply is copied to the heap. The queued message owns the copy until Handle or
        // FreeDropped deletes it, and it is deleted here when the post fails.
        auto* block = new CameraEntry(*static_cast<const CameraEntry*>(pData));
        if (!self->PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND,
                               reinterpret_cast<zv::LPARAM>(block)))
            delete block;
        return;
    }
    if (nEvent != SET_RESULT_OK && nEvent != SET_RESULT_BAD_AUTH && nEvent != SET_RESULT_NO_RIGHT)
        return;
    // Only the answer of the camera the request was for counts.
    auto* params = static_cast<const CameraParams*>(pData);
    // An answer that comes while no request is pending, or from another camera, is dropped, so a
    // neighbour's answer cannot settle this request.
    if (!self->m_bHaveTarget || MacKey(params->byMacAddr) != self->m_nTargetMac) return;
    self->PostMessage(WM_SEARCH_RESULT, static_cast<zv::WPARAM>(nEvent), 0);
}

int CSearchSession::Start(const std::wstring& strBindIP) {
    m_finder.SetBindIPAddr(strBindIP);
    if (!m_finder.OpenListenThread(&CSearchSession::OnSearchEvent, this)) return 0;
    m_bRunning = true;
    if (!m_updateThread.Start(this, &m_finder)) {
        Stop();
        return 0;
    }
    return 1;
}

void CSearchSession::Stop() {
    if (!m_bRunning) return;
    m_bRunning = false;
    m_updateThread.ReleaseUpdateThread();
    m_finder.m_bSearchOk = 0;
    m_finder.m_bSockInit = 0;
    m_finder.uninitsocket();
    m_finder.m_pfnCallback = nullptr;
    m_finder.m_pUser = nullptr;
    m_finder.CloseListenThread();
}

void CSearchSession::Handle(const zv::Message& msg) {
    if (msg.message == WM_SEARCH_PRUNE) {
        if (!m_list.Prune().vecChanges.empty()) ForgetPrunedMacs();
        return;
    }
    if (msg.message != WM_SEARCH_RESULT) return;
    switch (msg.wParam) {
        case SEARCH_EVENT_FOUND: {
            auto* e = reinterpret_cast<CameraEntry*>(msg.lParam);
            if (e == nullptr) return;
            m_list.AddCamera(*e);
            m_mapLatest[MacKey(e->params.byMacAddr)] = *e;
            if (m_onFound) m_onFound(*e);
            delete e;
            return;
        }
        // Codes 1 and 2 are counted as failed passes. A failed send also settles a pending request
        // as 2, unless an answer came first.
        case 1:
            ++m_nSetupFailures;
            return;
        case 2:
            ++m_nSendFailures;
            if (m_bHaveTarget && m_nSetResult == 0) m_nSetResult = 2;
            return;
        case SET_RESULT_OK:
        case SET_RESULT_BAD_AUTH:
        case SET_RESULT_NO_RIGHT:
            // The first answer wins; any later one is ignored until SendSettings resets the
            // result.
            if (m_nSetResult == 0) m_nSetResult = static_cast<int32_t>(msg.wParam);
            return;
        default:
            return;
    }
}

// The newest entry per MAC is kept only while the list holds that MAC, so a stream of
// cameras that come and go never grows it.
void CSearchSession::ForgetPrunedMacs() {
    std::unordered_set<uint64_t> live;
    live.reserve(m_list.Cameras().size());
    for (const CameraEntry& e : m_list.Cameras()) live.insert(MacKey(e.params.byMacAddr));
    std::erase_if(m_mapLatest, [&](const auto& kv) { return live.count(kv.first) == 0; });
    // For example, 10 entries left in 1000 buckets exceeds 4 × 74 = 296, so the table shrinks to
    // fit.
    if (m_mapLatest.bucket_count() > 4 * (m_mapLatest.size() + 64)) m_mapLatest.rehash(0);
}

void CSearchSession::Pump(uint32_t nMs, const std::function<bool()>& bDone) {
    // Waits in slices of at most 50 ms, so bDone and a stop signal are checked at least that
    // often. With nMs equal to 0 it returns before handling anything.
    uint64_t end = zv::TickCount64() + nMs;
    for (;;) {
        if ((bDone && bDone()) || StopSignal() != 0) return;
        uint64_t now = zv::TickCount64();
        if (now >= end) return;
        zv::Message msg;
        if (zv::WaitThreadMessage(m_nQueue, msg,
                                  static_cast<uint32_t>(std::min<uint64_t>(end - now, 50))))
            Handle(msg);
    }
}

bool CSearchSession::SendSettings(const CameraEntry& entry) {
    // The result is reset before the target changes, so a result left from an earlier request
    // cannot be read as this one's.
    m_nSetResult = 0;
    m_nTargetMac = MacKey(entry.params.byMacAddr);
    m_bHaveTarget = true;
    CameraEntry* block = NewSettingsEntry(entry);
    if (zv::PostThreadMessage(m_updateThread.m_nThreadId, WM_SEND_SETTINGS,
                              reinterpret_cast<zv::WPARAM>(block), 0))
        return true;
    FreeSettingsEntry(block);
    return false;
}

bool CSearchSession::LatestEntry(const std::wstring& strMac, CameraEntry& out) const {
    unsigned v[6];
    // %2x also accepts lower case and one-digit fields, which is why the text is compared below
    // with the stored MAC's text.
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
