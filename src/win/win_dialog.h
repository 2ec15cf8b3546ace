// A dialog of the program made from its control table: the window, its procedure
// forwarding to the object, and the captions of the table's controls.
#pragma once

#include "win/win_api.h"
#include <span>
#include <string>
#include <vector>

#include "app/dialog_schema.h"
#include "win/dlg_template.h"

class CWinDialog {
public:
    CWinDialog(const DlgTemplate& t, std::span<const DlgControl> controls)
        : m_template(t), m_controls(controls.begin(), controls.end()) {}
    virtual ~CWinDialog();
    CWinDialog(const CWinDialog&) = delete;
    CWinDialog& operator=(const CWinDialog&) = delete;

    // A modeless dialog (a top-level window, or a page when hParent is a dialog and the
    // frame's style has WS_CHILD).
    HWND Create(HWND hParent, const DlgFrame& frame);
    // A modal dialog; returns what EndDialog was given.
    INT_PTR RunModal(HWND hOwner, const DlgFrame& frame);

    HWND Hwnd() const { return m_hWnd; }
    HWND Item(int nId) const { return ::GetDlgItem(m_hWnd, nId); }
    std::wstring ItemText(int nId) const;
    // Every captioned control of the table again, in the language in force.
    void SetTableCaptions() const;
    const std::vector<DlgControl>& Controls() const { return m_controls; }

protected:
    // The dialog's messages; return TRUE when handled (SetWindowLongPtr for results).
    virtual INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // Items that paint themselves are handed to their buttons.
    bool DrawOwnerItem(LPARAM lParam) const;
    // The button ids of the table become owner-drawn buttons with the program's look.
    void AttachButtons() const;

    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    const DlgTemplate& m_template;
    std::vector<DlgControl> m_controls;
    bool m_bModal = false;
};
