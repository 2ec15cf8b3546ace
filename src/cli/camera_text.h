// The texts the command line prints about cameras. Names, versions and catalogue texts
// come from the network and may hold anything: nothing printed may drive the user's
// terminal. The JSON forms are the export's (camlist/export_formats.h).
#pragma once
#include <string>
#include <string_view>

#include "camlist/address_check.h"
#include "discovery/camera_types.h"

// text with every control character made visible, as "cat -v" shows them: C0 as "^@".."^_"
// (ESC as "^["), DEL as "^?", C1 as "M-^@".."M-^_"; the bidi controls that reorder what a
// terminal shows (U+061C, U+200E/F, U+202A-202E, U+2066-2069) as "<U+202E>". Everything
// else stays.
std::wstring TerminalSafe(std::wstring_view text);
// The search table's line for entry e numbered n: the export line's columns, padded by the
// columns a terminal shows (a CJK character takes two), with terminal-safe texts and the
// camera's flags at the end.
std::string TableLine(int n, const CameraEntry& e, const CameraFlags& flags);
