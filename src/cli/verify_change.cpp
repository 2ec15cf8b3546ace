/*
 * Tracks accepted settings changes until each camera reappears in the search with the settings it
 * was sent. The constructor routes every found entry of the session to all verifiers. Add starts
 * one verifier with its own deadline and pushes the shared end time out. Run pumps the session
 * until all are verified or expired, the shared end passes, or a stop request comes.
 */
#include "cli/verify_change.h"

#include <algorithm>

#include "base/clock.h"
#include "cli/cli_common.h"
#include "cli/stop_signals.h"

CChangeWatch::CChangeWatch(CSearchSession& session) : m_session(session) {
    m_session.SetObserver([this](const SearchEvent& e) {
        if (e.nKind != SearchEvent::kFound || !e.pEntry) return;
        for (CSettingsVerifier& v : m_vecWatch) v.Observe(*e.pEntry);
    });
}

// Detached here because the observer captures this.
CChangeWatch::~CChangeWatch() { m_session.SetObserver(nullptr); }

size_t CChangeWatch::Add(const CameraParams& sent, double dSeconds) {
    m_vecWatch.emplace_back();
    const uint64_t now = zv::TickCount64();
    m_vecWatch.back().Start(sent, now, Millis(dSeconds));
    m_nEndMs = std::max<uint64_t>(m_nEndMs, now + Millis(dSeconds));
    return m_vecWatch.size() - 1;
}

void CChangeWatch::Run() {
    auto settled = [this] {
        uint64_t now = zv::TickCount64();
        for (const CSettingsVerifier& v : m_vecWatch)
            if (!v.Verified() && !v.Expired(now)) return false;
        return true;
    };
    // One wait until the last watch is over; an answer or a stop request ends it early.
    while (!settled() && StopSignal() == 0) {
        const uint64_t now = zv::TickCount64();
        // Guards the unsigned subtraction below, which would wrap once now passes the end.
        if (now >= m_nEndMs) break;
        m_session.Pump(static_cast<uint32_t>(m_nEndMs - now), settled);
    }
}

std::wstring VerifyLine(const CSettingsVerifier& v, double dSeconds) {
    if (v.Verified())
        return L"verified: " + v.MacTextOf() + L" at " + v.SeenIP() + L":" +
               std::to_wstring(v.SeenPort());
    return L"not verified: " + v.MacTextOf() + L" not seen with the new settings within " +
           SecondsText(dSeconds) + L" s";
}

const char* VerifyWord(const CSettingsVerifier& v) {
    return v.Verified() ? "verified" : "not verified";
}
