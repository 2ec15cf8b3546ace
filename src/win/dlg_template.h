// A dialog template made in memory from a control table: the table's dialog units and
// font size are the platform's own, so the dialog manager lays it out as a resource
// template would be.
#pragma once

#include "win/win_api.h"
#include <span>
#include <vector>

#include "app/dialog_schema.h"

struct DlgFrame {
    DWORD dwStyle = 0;   // the dialog's own style (DS_SETFONT is added)
    int cyExtra = 0;     // dialog units below the table's controls (a status line)
    bool bCaption = true;
};

// The template's bytes (DLGTEMPLATEEX), DWORD-aligned; captions are looked up in the
// language in force. Group boxes go last so that they sit under the controls they frame.
std::vector<DWORD> BuildDlgTemplate(const DlgTemplate& t, std::span<const DlgControl> controls,
                                    const DlgFrame& frame);

// The window class and style a control kind becomes.
const wchar_t* ControlClass(CtlKind kind);
DWORD ControlStyle(const DlgControl& c);

// The face name of every dialog of the program.
constexpr const wchar_t* kDlgFontFace = L"MS Shell Dlg";
