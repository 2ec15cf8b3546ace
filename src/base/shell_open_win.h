// The shell's "open" on Windows: a camera's web address goes to the user's browser.
#pragma once
#include <windows.h>

#include <string_view>

namespace zv {

// Asks the shell to "open" strUrl in a maximised window; true when the shell took it
// (ShellExecuteW's result above 32).
bool ShellOpen(std::wstring_view strUrl);

// The platform call ShellOpen makes; a test puts a fake in its place, null restores
// ShellExecuteW.
using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
void SetShellExecute(ShellExecuteFn pfn);

}  // namespace zv
