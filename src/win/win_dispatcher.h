// IDispatcher over the thread's message queue: work posted from any thread runs on the
// thread that made the dispatcher, in the order of the posts, through a message-only
// window of its own. Work posted after Shut, or still queued then, is dropped.
#pragma once

#include "win/win_api.h"
#include <deque>
#include <functional>
#include <mutex>

#include "app/ports.h"

class CWinDispatcher : public IDispatcher {
public:
    // The private message that makes the window run the queue.
    static constexpr UINT WM_RUN_POSTED = WM_APP + 0x21;

    CWinDispatcher();
    ~CWinDispatcher() override;
    CWinDispatcher(const CWinDispatcher&) = delete;
    CWinDispatcher& operator=(const CWinDispatcher&) = delete;

    void Post(std::function<void()> fn) override;
    void Shut();
    HWND Hwnd() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void RunQueued();

    HWND m_hWnd = nullptr;
    std::mutex m_mu;
    std::deque<std::function<void()>> m_queue;
    bool m_bOpen = true;
    bool m_bWakePending = false;
};
