/*
 * A child page with no caption that shows version, MAC and DDNS texts, which m_model pushes in
 * through SetValues. Its Manual Upgrade button hands a copy of the model's shown camera to
 * m_onManualUpgrade.
 */
#include "win/win_api.h"
#include "win/others_page.h"

#include "app/dlg_page_tables.h"

CWinOthersPage::CWinOthersPage() : CWinDialog(kOthersPageTemplate, kOthersPageTemplate.controls) {}

HWND CWinOthersPage::Create(HWND hParent) {
    DlgFrame frame;
    frame.dwStyle = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    frame.bCaption = false;
    return CWinDialog::Create(hParent, frame);
}

void CWinOthersPage::SetValues(const OthersValues& v) {
    // One flag enables or disables every control in the table, the Manual Upgrade button included.
    for (const DlgControl& c : Controls()) ::EnableWindow(Item(c.nId), v.bEnabled);
    ::SetDlgItemTextW(m_hWnd, kIdOthVersion, v.strVersion.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdOthMac, v.strMac.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdOthDdns, v.strDdnsPwd.c_str());
}

INT_PTR CWinOthersPage::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // The model starts with no camera, so the page begins in its empty state.
        m_model.ShowCamera(nullptr);
        return FALSE;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kIdOthManualUpgrade &&
        HIWORD(wParam) == BN_CLICKED) {
        // A copy: the page may follow the camera while the dialogs are open.
        if (const CameraEntry* p = m_model.Shown(); p && m_onManualUpgrade) {
            const CameraEntry entry = *p;
            // Nothing is called when no camera is shown or no handler is set; the click is still
            // reported as handled.
            m_onManualUpgrade(entry);
        }
        return TRUE;
    }
    return FALSE;
}
