// The texts the command line prints about cameras. Names, versions and catalogue texts
// come from the network and may hold anything: nothing printed may drive the user's
// terminal, and every JSON text must parse.
#pragma once
#include <json/json.h>

#include <string>
#include <string_view>

#include "discovery/camera_types.h"

// text with every control character made visible, as "cat -v" shows them: C0 as "^@".."^_"
// (ESC as "^["), DEL as "^?", C1 as "M-^@".."M-^_". Everything else stays.
std::wstring TerminalSafe(std::wstring_view text);
// The search table's line for entry e numbered n: the export line with terminal-safe texts.
std::string TableLine(int n, const CameraEntry& e);

Json::Value CameraJson(const CameraEntry& e);
// v indented, in UTF-8; DEL and the C1 controls are escaped as well as C0.
std::string JsonText(const Json::Value& v);
