/*
 * Carries job ticks and a yes/no question between worker threads and the window's UI thread under
 * one mutex. Ticks queue up and a posted message wakes the window. Ask blocks the worker until
 * Answer or Release is called, and Release also drops any queued ticks.
 */
#include "win/win_api.h"
#include "win/job_bridge.h"

void CJobBridge::PushTick(const UpgradeTick& tick) {
    {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_bReleased) return;
        m_ticks.push_back(tick);
    }
    ::PostMessageW(m_hWnd, WM_JOB_TICKS, 0, 0);
    if (tick.bFinal) ::PostMessageW(m_hWnd, m_nCloseMsg, 0, 0);
}

std::deque<UpgradeTick> CJobBridge::TakeTicks() {
    std::lock_guard<std::mutex> lk(m_mu);
    std::deque<UpgradeTick> out;
    out.swap(m_ticks);
    return out;
}

bool CJobBridge::Ask() {
    std::unique_lock<std::mutex> lk(m_mu);
    if (m_bReleased) return false;
    m_bAsked = true;
    m_bAnswered = false;
    ::PostMessageW(m_hWnd, WM_JOB_QUESTION, 0, 0);
    m_cv.wait(lk, [this] { return m_bAnswered || m_bReleased; });
    m_bAsked = false;
    // A Release that comes before any answer makes this return false.
    return m_bAnswered && m_bYes;
}

void CJobBridge::Answer(bool bYes) {
    std::lock_guard<std::mutex> lk(m_mu);
    // An answer given while no question is pending is dropped.
    if (!m_bAsked) return;
    m_bYes = bYes;
    m_bAnswered = true;
    m_cv.notify_all();
}

void CJobBridge::Release() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_bReleased = true;
    m_ticks.clear();
    m_cv.notify_all();
}

void CJobBridge::Reset() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_bReleased = false;
    m_ticks.clear();
}
