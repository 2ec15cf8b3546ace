// The Others page (template 130): firmware version, MAC address and DDNS password of the
// selected camera, and the button that opens the manual upgrade for it.
#pragma once
#include "win/win_api.h"
#include <functional>

#include "app/others_model.h"
#include "win/win_dialog.h"

class CWinOthersPage : public CWinDialog, public IOthersView {
public:
    CWinOthersPage();
    HWND Create(HWND hParent);
    COthersModel& Model() { return m_model; }

    void SetValues(const OthersValues& v) override;

    // The Manual Upgrade button, for the camera shown.
    std::function<void(const CameraEntry&)> m_onManualUpgrade;

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    COthersModel m_model{*this};
};
