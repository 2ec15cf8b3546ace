// Every dialog of the program is described once, as data: a table of its controls (id,
// kind, caption string, position and size in dialog units, style) and the template's own
// size and font. The Qt window maps dialog units to pixels from its font; a native
// window builds its dialog template from the same tables.
#pragma once
#include <cstdint>
#include <span>

enum class CtlKind {
    GroupBox,
    Label,
    Icon,          // the program icon (About box)
    ComboBox,      // a drop-down list; cy includes its open list
    ReadOnlyEdit,
    Edit,
    LimitEdit,     // an edit that takes only digits (the HTTP port)
    PasswordEdit,
    UpDown,        // arrows beside the edit before it
    IPv4,          // a four-field address control
    Radio,
    ListView,      // report style
    ListBox,
    Tab,
    Button,        // the owner-drawn push button of the program
    Progress,
};

// Style bits beyond what the kind implies.
enum : uint32_t {
    kCtlDefault = 0x1,    // the default push button
    kCtlMultiline = 0x2,  // a label or edit of several lines
    kCtlGroupStart = 0x4, // the first of a group of radio buttons
    kCtlTabStop = 0x8,
    kCtlHidden = 0x10,    // created hidden and disabled
};

struct DlgControl {
    int nId;
    CtlKind kind;
    int nCaption;  // string id, 0 for none
    int x, y, cx, cy;
    uint32_t nStyle;
    const char* szName;  // a stable name for tests and accessibility
};

struct DlgTemplate {
    int nId;       // the template's resource number
    int nCaption;  // string id of the title, 0 for none
    int cx, cy;    // dialog units
    int nFontPt;   // 9 for top-level dialogs, 8 for tab pages
    std::span<const DlgControl> controls;
};

// The control of a table with the given id; null when the table has none.
const DlgControl* FindControl(std::span<const DlgControl> table, int nId);
