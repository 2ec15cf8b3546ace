// The Windows headers with the window manager's part, for the window's own files: they
// come before any header of the core, which leaves that part out (its macros would
// rename the core's PostMessage).
#pragma once
#include <windows.h>
#include <commctrl.h>
#undef PostMessage
#undef WM_QUIT  // the core names its own (zv::WM_QUIT, the same value)
