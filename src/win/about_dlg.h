// The About box (template 100): the program's icon, its version and a plain OK button.
#pragma once
#include "win/win_api.h"
#include "win/win_dialog.h"

class CWinAboutDlg : public CWinDialog {
public:
    CWinAboutDlg();
    void Run(HWND hOwner);

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The program's icon resource.
constexpr int kIdProgramIcon = 128;
