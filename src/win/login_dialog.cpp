/*
 * Runs the modal login prompt on a copy of the caller's account and password. Run copies the
 * strings into members. OnInit fills the fields through LoginOpening and focuses the field that
 * LoginFirstEmpty picks. OnOk either moves the focus on from an empty field or hands both texts to
 * LoginAccept, then stores its output and ends with IDOK. Run writes the members back only on
 * IDOK, so a cancel or close leaves the caller's strings as they were.
 */
#include "win/win_api.h"
#include "win/login_dialog.h"

#include "app/dlg_page_tables.h"
#include "app/login_model.h"

CWinLoginDlg::CWinLoginDlg(std::function<void(const std::wstring&)> warn)
    : CWinDialog(kLoginDlgTemplate, kLoginDlgTemplate.controls), m_warn(std::move(warn)) {}

bool CWinLoginDlg::Run(HWND hOwner, std::wstring& strUser, std::wstring& strPwd) {
    m_strUser = strUser;
    m_strPwd = strPwd;
    DlgFrame frame;
    frame.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    if (RunModal(hOwner, frame) != IDOK) return false;
    strUser = m_strUser;
    strPwd = m_strPwd;
    return true;
}

void CWinLoginDlg::OnInit() {
    const LoginFields f = LoginOpening(m_strUser, m_strPwd);
    ::SetDlgItemTextW(m_hWnd, kIdLoginAccount, f.strUser.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdLoginPassword, f.strPwd.c_str());
    switch (LoginFirstEmpty(f)) {
        case LoginFocus::Account:
            ::SetFocus(Item(kIdLoginAccount));
            break;
        case LoginFocus::Password:
            ::SetFocus(Item(kIdLoginPassword));
            break;
        case LoginFocus::Ok:
            ::SetFocus(Item(kIdLoginOk));
            break;
    }
    // The hook runs after the texts and focus are set, so it sees the dialog's opening state.
    if (m_onShown) m_onShown(*this);
}

void CWinLoginDlg::OnOk() {
    // Enter in an empty field goes on to the next one: an empty password is sent only
    // from the OK button.
    HWND hFocus = ::GetFocus();
    const int nFocus = hFocus ? ::GetDlgCtrlID(hFocus) : 0;
    if ((nFocus == kIdLoginAccount || nFocus == kIdLoginPassword) &&
        TrimWide(ItemText(nFocus)).empty()) {
        ::SetFocus(Item(nFocus == kIdLoginAccount ? kIdLoginPassword : kIdLoginOk));
        return;
    }
    LoginFields out;
    std::wstring strWhy;
    // A refused entry keeps the dialog open and passes LoginAccept's reason to the warn callback,
    // if one was given.
    if (!LoginAccept({ItemText(kIdLoginAccount), ItemText(kIdLoginPassword)}, out, strWhy)) {
        if (m_warn) m_warn(strWhy);
        return;
    }
    m_strUser = std::move(out.strUser);
    m_strPwd = std::move(out.strPwd);
    ::EndDialog(m_hWnd, IDOK);
}

INT_PTR CWinLoginDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        OnInit();
        return FALSE;  // the focus is set
    }
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) OnOk();
        // Both IDs end the loop only through EndDialog; any other clicked button is still reported
        // as handled.
        if (LOWORD(wParam) == IDCANCEL) ::EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        ::EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
