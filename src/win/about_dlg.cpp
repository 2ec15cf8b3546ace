#include "win/win_api.h"
#include "win/about_dlg.h"

#include "app/dlg_main_tables.h"

CWinAboutDlg::CWinAboutDlg() : CWinDialog(kAboutDlgTemplate, kAboutDlgTemplate.controls) {}

void CWinAboutDlg::Run(HWND hOwner) {
    DlgFrame frame;
    frame.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    RunModal(hOwner, frame);
}

INT_PTR CWinAboutDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // The About box keeps the platform's own button.
        ::SetWindowLongPtrW(Item(IDOK), GWL_STYLE,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
        HICON hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIdProgramIcon));
        // The icon and the version text have no ids of their own: the first and second
        // controls of the table.
        HWND hIconCtl = ::GetWindow(m_hWnd, GW_CHILD);
        if (hIconCtl && hIcon) ::SendMessageW(hIconCtl, STM_SETICON, WPARAM(hIcon), 0);
        if (HWND hText = hIconCtl ? ::GetWindow(hIconCtl, GW_HWNDNEXT) : nullptr)
            ::SetWindowTextW(hText, kAboutVersion);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(m_hWnd, LOWORD(wParam));
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        ::EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
