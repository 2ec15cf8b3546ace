/*
 * A hidden message-only window that runs functions on its own thread: Post queues them from any
 * thread under m_mu and posts one wake message, and the window procedure runs the whole queue.
 * Shut closes the queue and drops whatever is waiting, including the rest of a batch already
 * running.
 */
#include "win/win_api.h"
#include "win/win_dispatcher.h"

namespace {

constexpr const wchar_t* kClassName = L"ZarvonDispatcher";

void RegisterOnce() {
    // The static initialiser registers the class once per process, and the language makes that
    // first call thread-safe.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return ::RegisterClassW(&wc);
    }();
    (void)atom;
}

}  // namespace

CWinDispatcher::CWinDispatcher() {
    RegisterOnce();
    // HWND_MESSAGE makes a window that is never shown. The object pointer is stored before the
    // procedure is swapped in, so WndProc always finds it.
    m_hWnd = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, LONG_PTR(this));
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, LONG_PTR(&CWinDispatcher::WndProc));
}

CWinDispatcher::~CWinDispatcher() {
    Shut();
    ::DestroyWindow(m_hWnd);
}

void CWinDispatcher::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lk(m_mu);
    if (!m_bOpen) return;
    m_queue.push_back(std::move(fn));
    // One message wakes the window for everything queued until it runs.
    if (!m_bWakePending) m_bWakePending = ::PostMessageW(m_hWnd, WM_RUN_POSTED, 0, 0) != FALSE;
}

void CWinDispatcher::Shut() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_bOpen = false;
    m_queue.clear();
}

LRESULT CALLBACK CWinDispatcher::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_RUN_POSTED) {
        auto* self = reinterpret_cast<CWinDispatcher*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (self) self->RunQueued();
        return 0;
    }
    return ::DefWindowProcW(hWnd, msg, wParam, lParam);
}

void CWinDispatcher::RunQueued() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // The queue is swapped out under the lock, so functions posted while the batch runs go
        // into a new queue with a new wake message.
        batch.swap(m_queue);
        m_bWakePending = false;
    }
    for (auto& fn : batch) {
        {
            std::lock_guard<std::mutex> lk(m_mu);
            // The open flag is checked before each function, so a Shut from inside the batch or
            // from another thread stops the rest.
            if (!m_bOpen) return;
        }
        fn();
    }
}
