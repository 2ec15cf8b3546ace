// Windows: each line goes to the trace viewer window as WM_COPYDATA; the viewer is found
// by its window class, looked up anew for every line.
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "diag/trace.h"

namespace {

// A viewer that stopped answering must not stall the threads that write lines: the send
// stays synchronous but gives up on a hung window and after this long.
constexpr UINT kSendTimeoutMs = 2000;

HWND FindViewer() {
    HWND h = FindWindowA(TRACE_VIEWER_PRIMARY, nullptr);
    return h != nullptr ? h : FindWindowA(TRACE_VIEWER_SECONDARY, nullptr);
}

}  // namespace

void TraceOut(const char* format, ...) {
    HWND viewer = FindViewer();
    if (viewer == nullptr) return;  // nobody listens: the line costs nothing more

    char text[TRACE_MAX_TEXT + 1] = {};
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0) return;
    size_t len = static_cast<size_t>(n) < TRACE_MAX_TEXT ? static_cast<size_t>(n) : TRACE_MAX_TEXT;

    COPYDATASTRUCT cds{};
    cds.dwData = TRACE_COPYDATA_TAG;
    cds.cbData = static_cast<DWORD>(len);
    cds.lpData = text;
    DWORD_PTR reply = 0;
    SendMessageTimeoutW(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                        SMTO_BLOCK | SMTO_ABORTIFHUNG, kSendTimeoutMs, &reply);
}
