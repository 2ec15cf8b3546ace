// What an upgrade window needs from its job's threads, carried onto the UI thread: log
// lines and status texts are queued and a message wakes the window; the reinstall
// question is asked on the UI thread while the worker waits, and a window that stops its
// job first releases that wait (the question then counts as "no").
#pragma once

#include "win/win_api.h"
#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/upgrade_job.h"

class CJobBridge {
public:
    // Private messages of the window the bridge wakes.
    static constexpr UINT WM_JOB_TICKS = WM_APP + 0x31;
    static constexpr UINT WM_JOB_QUESTION = WM_APP + 0x32;

    void SetWindow(HWND hWnd, UINT nCloseMsg) {
        m_hWnd = hWnd;
        m_nCloseMsg = nCloseMsg;
    }
    // Timer thread: the tick is queued; after the last one the window gets its close message.
    void PushTick(const UpgradeTick& tick);
    // UI thread: the ticks queued so far, in order.
    std::deque<UpgradeTick> TakeTicks();
    // Worker thread: waits for the window's answer (false once released).
    bool Ask();
    // UI thread, on WM_JOB_QUESTION: the answer for the waiting worker.
    void Answer(bool bYes);
    // UI thread, before the job is stopped: no wait stays pending, none starts.
    void Release();
    // A new job: waits may start again.
    void Reset();

private:
    HWND m_hWnd = nullptr;
    UINT m_nCloseMsg = 0;
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<UpgradeTick> m_ticks;
    bool m_bReleased = false;
    bool m_bAsked = false, m_bAnswered = false, m_bYes = false;
};
