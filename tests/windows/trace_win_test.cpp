// The trace channel on Windows: WM_COPYDATA to a window found by its class, under Wine
// with real windows (no display needed).
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diag/trace.h"

namespace {

// One WM_COPYDATA as the viewer got it: the dwData tag and exactly cbData bytes, so the text has
// no terminator added and any bytes past the length are not read.
struct Received {
    ULONG_PTR tag;
    std::string text;
};

// A viewer: a top-level window of the given class on a thread of its own, keeping every
// WM_COPYDATA it receives.
class Viewer {
public:
    // The lock is taken before the thread starts, and the wait releases it until Run sets
    // m_bReady. The constructor therefore returns only once m_hwnd holds the window, or null if
    // creation failed.
    explicit Viewer(const char* cls) : m_cls(cls) {
        std::unique_lock<std::mutex> lk(m_mu);
        m_thread = std::thread([this] { Run(); });
        m_cv.wait(lk, [this] { return m_bReady; });
    }
    // DefWindowProcA answers WM_CLOSE by destroying the window. WM_DESTROY then posts the quit
    // message that ends Run's loop, so the join returns.
    ~Viewer() {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    bool Created() const { return m_hwnd != nullptr; }
    std::vector<Received> Lines() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_lines;
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        // User data is zero until Run stores the pointer after CreateWindowExA. Messages sent
        // during creation therefore see a null self and go to the default handler.
        auto* self = reinterpret_cast<Viewer*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (msg == WM_COPYDATA && self != nullptr) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            std::lock_guard<std::mutex> lk(self->m_mu);
            self->m_lines.push_back(
                {cds->dwData, std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
            return TRUE;
        }
        if (msg == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(h, msg, w, l);
    }
    void Run() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = m_cls;
        RegisterClassA(&wc);
        HWND h = CreateWindowExA(0, m_cls, "viewer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        if (h != nullptr) SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_hwnd = h;
            m_bReady = true;
        }
        m_cv.notify_all();
        // A failed creation has been reported to the constructor, and there is no loop to run.
        if (h == nullptr) return;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        // The class is unregistered only after the loop ends, so a later Viewer can register the
        // same class name again.
        UnregisterClassA(m_cls, wc.hInstance);
    }

    const char* m_cls;
    std::thread m_thread;
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_bReady = false;
    HWND m_hwnd = nullptr;
    std::vector<Received> m_lines;
};

TEST(TraceWindow, SecondClassAloneGetsTheLineWithTagAndLength) {
    Viewer mfx(TRACE_VIEWER_SECONDARY);
    ASSERT_TRUE(mfx.Created());
    TraceOut("\n inet_addr ip=%s, nRandPort=%d", "127.0.0.1", 8601);
    // SendMessage-style delivery has already run Proc on the viewer's thread, and Lines takes the
    // lock Proc used.
    std::vector<Received> got = mfx.Lines();  // the send is synchronous: it has arrived
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, 0x6E697774u);
    EXPECT_EQ(got[0].text, "\n inet_addr ip=127.0.0.1, nRandPort=8601");
}

// Both classes have a window, yet the primary one alone gets the line.
TEST(TraceWindow, FirstClassWinsOverTheSecond) {
    Viewer mfx(TRACE_VIEWER_SECONDARY);
    Viewer tw(TRACE_VIEWER_PRIMARY);
    ASSERT_TRUE(mfx.Created() && tw.Created());
    TraceOut("\r\n---%s---", "InitUpgradeThread");
    EXPECT_EQ(tw.Lines().size(), 1u);
    EXPECT_TRUE(mfx.Lines().empty());
}

// Of the 2000 bytes only 1023 arrive. The 'E' at index 1022 is the last byte kept, which shows
// where the cut falls.
TEST(TraceWindow, LongLineIsCutAt1023Bytes) {
    Viewer tw(TRACE_VIEWER_PRIMARY);
    ASSERT_TRUE(tw.Created());
    std::string big(2000, 'x');
    big[1022] = 'E';
    TraceOut("%s", big.c_str());
    std::vector<Received> got = tw.Lines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text.size(), 1023u);
    EXPECT_EQ(got[0].text.back(), 'E');
}

}  // namespace
