/*
 * Builds an extended dialog template (DLGTEMPLATEEX with DLGITEMTEMPLATEEX items) byte by byte
 * from a control table, so the dialog manager can create the dialog from memory. CTemplateWriter
 * collects little-endian WORDs and DWORDs and pads to four-byte boundaries. BuildDlgTemplate
 * writes the header and the font, then each control through WriteControl, which takes its window
 * class and style from ControlClass and ControlStyle. Captions are loaded by string id while the
 * template is built, so a template built after a language change carries the new texts.
 */
#include "win/win_api.h"
#include "win/dlg_template.h"

#include <commctrl.h>

#include <string>

#include "i18n/string_table.h"

namespace {

class CTemplateWriter {
public:
    // The low byte goes first because the template format is little-endian; Dword likewise writes
    // its low WORD first.
    void Word(WORD w) { m_bytes.push_back(BYTE(w & 0xFF)), m_bytes.push_back(BYTE(w >> 8)); }
    void Dword(DWORD d) {
        Word(WORD(d & 0xFFFF));
        Word(WORD(d >> 16));
    }
    // Each wchar_t becomes one UTF-16 WORD, and a zero WORD ends the text.
    void Text(const std::wstring& s) {
        for (wchar_t ch : s) Word(WORD(ch));
        Word(0);
    }
    // Each item template must start on a DWORD boundary, so zero bytes are added until the size is
    // a multiple of four.
    void Align() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }
    std::vector<DWORD> Take() {
        // Padding first makes the byte count divisible by four, so the memcpy fills the DWORD
        // vector exactly.
        Align();
        std::vector<DWORD> out(m_bytes.size() / 4);
        memcpy(out.data(), m_bytes.data(), m_bytes.size());
        return out;
    }

private:
    std::vector<BYTE> m_bytes;
};

// Id 0 means no caption, and it yields an empty text without a string lookup.
std::wstring CaptionOf(int nId) { return nId ? LoadStrId(nId) : std::wstring(); }

void WriteControl(CTemplateWriter& w, const DlgControl& c) {
    w.Align();
    w.Dword(0);  // help id
    // List and edit kinds get the sunken client edge; every other kind gets no extended style.
    w.Dword(c.kind == CtlKind::ListView || c.kind == CtlKind::ListBox ||
                    c.kind == CtlKind::ReadOnlyEdit || c.kind == CtlKind::Edit ||
                    c.kind == CtlKind::LimitEdit || c.kind == CtlKind::PasswordEdit
                ? WS_EX_CLIENTEDGE
                : 0);
    w.Dword(ControlStyle(c));
    // The value passes through short so that a negative coordinate keeps its two's-complement bits
    // in the WORD; for example, -2 is written as 0xFFFE.
    for (int v : {c.x, c.y, c.cx, c.cy}) w.Word(WORD(short(v)));
    w.Dword(DWORD(c.nId));
    w.Text(ControlClass(c.kind));
    w.Text(CaptionOf(c.nCaption));
    w.Word(0);  // no creation data
}

}  // namespace

const wchar_t* ControlClass(CtlKind kind) {
    switch (kind) {
        case CtlKind::GroupBox:
        case CtlKind::Radio:
        case CtlKind::Button:
            return L"BUTTON";
        case CtlKind::Label:
        case CtlKind::Icon:
            return L"STATIC";
        case CtlKind::ComboBox:
            return L"COMBOBOX";
        case CtlKind::ReadOnlyEdit:
        case CtlKind::Edit:
        case CtlKind::LimitEdit:
        case CtlKind::PasswordEdit:
            return L"EDIT";
        case CtlKind::UpDown:
            return UPDOWN_CLASSW;
        case CtlKind::IPv4:
            return WC_IPADDRESSW;
        case CtlKind::ListView:
            return WC_LISTVIEWW;
        case CtlKind::ListBox:
            return L"LISTBOX";
        case CtlKind::Tab:
            return WC_TABCONTROLW;
        case CtlKind::Progress:
            return PROGRESS_CLASSW;
    }
    // Reached for a value outside the enumerators listed above; such a control is made a static.
    return L"STATIC";
}

DWORD ControlStyle(const DlgControl& c) {
    DWORD s = WS_CHILD;
    if (c.nStyle & kCtlHidden)
        s |= WS_DISABLED;
    else
        s |= WS_VISIBLE;
    if (c.nStyle & kCtlTabStop) s |= WS_TABSTOP;
    if (c.nStyle & kCtlGroupStart) s |= WS_GROUP;
    switch (c.kind) {
        case CtlKind::GroupBox:
            return s | BS_GROUPBOX | WS_CLIPSIBLINGS;
        case CtlKind::Radio:
            return s | BS_AUTORADIOBUTTON;
        case CtlKind::Button:
            // Every push button paints itself; the default one is told by the dialog.
            return s | BS_OWNERDRAW | WS_TABSTOP;
        case CtlKind::Label:
            // A label wraps only when the table marks it multiline; otherwise it stays on one
            // clipped line.
            return s | SS_LEFT | ((c.nStyle & kCtlMultiline) ? 0 : SS_LEFTNOWORDWRAP);
        case CtlKind::Icon:
            return s | SS_ICON;
        case CtlKind::ComboBox:
            return s | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        case CtlKind::ReadOnlyEdit:
            return s | ES_AUTOHSCROLL | ES_READONLY;
        case CtlKind::Edit:
        case CtlKind::LimitEdit:
            return s | ES_AUTOHSCROLL;
        case CtlKind::PasswordEdit:
            return s | ES_AUTOHSCROLL | ES_PASSWORD;
        case CtlKind::UpDown:
            // The arrows only report; the page decides what the port becomes.
            return s | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
        case CtlKind::IPv4:
            return s | WS_TABSTOP;
        case CtlKind::ListView:
            // A virtual list: the rows are read from the camera list when drawn.
            return s | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP;
        case CtlKind::ListBox:
            return s | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY;
        case CtlKind::Tab:
            return s | WS_CLIPSIBLINGS | WS_TABSTOP;
        case CtlKind::Progress:
            return s;
    }
    return s;
}

std::vector<DWORD> BuildDlgTemplate(const DlgTemplate& t, std::span<const DlgControl> controls,
                                    const DlgFrame& frame) {
    CTemplateWriter w;
    w.Word(1);       // version
    w.Word(0xFFFF);  // extended template
    w.Dword(0);      // help id
    w.Dword(0);      // extended style
    w.Dword(frame.dwStyle | DS_SETFONT);
    // The count includes the group boxes, and the two loops below write every one of them.
    w.Word(WORD(controls.size()));
    // The dialog is placed at 0,0 and its height grows by cyExtra dialog units; for example, a
    // table height of 200 with cyExtra 12 gives 212.
    for (int v : {0, 0, t.cx, t.cy + frame.cyExtra}) w.Word(WORD(short(v)));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(frame.bCaption ? CaptionOf(t.nCaption) : std::wstring());
    w.Word(WORD(t.nFontPt));
    w.Word(FW_NORMAL);
    // This one WORD holds the italic byte (low, 0) and the character set (high byte).
    w.Word(DEFAULT_CHARSET << 8);  // not italic, default character set
    w.Text(kDlgFontFace);
    // Each loop keeps table order within its own group; since creation order sets tab order, tab
    // order among the other controls follows the table.
    for (const DlgControl& c : controls)
        if (c.kind != CtlKind::GroupBox) WriteControl(w, c);
    for (const DlgControl& c : controls)
        if (c.kind == CtlKind::GroupBox) WriteControl(w, c);
    return w.Take();
}
