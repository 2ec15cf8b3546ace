#include "base/shell_open_win.h"

#include <shellapi.h>

#include <atomic>
#include <string>

namespace zv {

namespace {

std::atomic<ShellExecuteFn> g_pfnShellExecute{nullptr};

}  // namespace

void SetShellExecute(ShellExecuteFn pfn) { g_pfnShellExecute = pfn; }

bool ShellOpen(std::wstring_view strUrl) {
    ShellExecuteFn pfn = g_pfnShellExecute.load();
    if (!pfn) pfn = ShellExecuteW;
    const std::wstring url(strUrl);
    HINSTANCE h = pfn(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    // Values up to 32 are error codes, in a handle's clothing.
    return reinterpret_cast<INT_PTR>(h) > 32;
}

}  // namespace zv
