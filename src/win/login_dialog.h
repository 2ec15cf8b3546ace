// The login prompt (template 131): account and password, the focus on the first empty
// field, OK handing back both texts trimmed once they fit the camera's fields.
#pragma once
#include "win/win_api.h"
#include <functional>
#include <string>

#include "win/win_dialog.h"

class CWinLoginDlg : public CWinDialog {
public:
    // How a box with the reason of a refused OK is shown (the prompts' own box).
    explicit CWinLoginDlg(std::function<void(const std::wstring&)> warn);
    // Modal; true with the typed account on OK. The fields start from strUser, strPwd.
    bool Run(HWND hOwner, std::wstring& strUser, std::wstring& strPwd);

    // Called once the window exists (tests fill and press it here).
    std::function<void(CWinLoginDlg&)> m_onShown;

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInit();
    void OnOk();

    std::function<void(const std::wstring&)> m_warn;
    std::wstring m_strUser, m_strPwd;
};
