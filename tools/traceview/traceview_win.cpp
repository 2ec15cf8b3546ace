// zarvon-traceview for Windows: a top-level window of the viewer's class that prints
// every trace line it receives (WM_COPYDATA with the trace tag), as the bytes came,
// until it is closed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "diag/trace.h"

namespace {

LRESULT CALLBACK ViewerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
        // Only trace lines: the tag, and no more than a line may hold.
        if (cds->dwData != TRACE_COPYDATA_TAG || cds->cbData > TRACE_MAX_TEXT) return FALSE;
        std::fwrite(cds->lpData, 1, cds->cbData, stdout);
        std::fflush(stdout);
        return TRUE;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zarvon-traceview [--secondary]\n"
                 "  opens a window of class \"%s\" (or, with --secondary, \"%s\")\n"
                 "  and prints every trace line received.\n",
                 TRACE_VIEWER_PRIMARY, TRACE_VIEWER_SECONDARY);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* cls = TRACE_VIEWER_PRIMARY;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--secondary") == 0)
            cls = TRACE_VIEWER_SECONDARY;
        else
            return Usage();
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls;
    if (!RegisterClassA(&wc)) return 1;
    HWND h = CreateWindowExA(0, cls, "zarvon-traceview", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 400, 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (h == nullptr) {
        std::fprintf(stderr, "zarvon-traceview: cannot create the viewer window\n");
        return 1;
    }
    std::fprintf(stderr, "zarvon-traceview: window \"%s\" is listening\n", cls);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
