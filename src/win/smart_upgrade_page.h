// The Smart Upgrade page (template 132): the selected camera's system firmware upgraded
// online in one click, each step a time-stamped line of the operation log.
#pragma once
#include "win/win_api.h"
#include <memory>
#include <string>

#include "app/camera_directory.h"
#include "app/ports.h"
#include "app/smart_model.h"
#include "app/upgrade_job.h"
#include "win/job_bridge.h"
#include "win/win_dialog.h"

class CWinSmartPage : public CWinDialog, private IUpgradeJobListener {
public:
    // catalogueHost: the firmware catalogue's host (empty: the program's constant).
    CWinSmartPage(IPrompts& prompts, std::string catalogueHost = {});
    ~CWinSmartPage() override;
    HWND Create(HWND hParent);
    // Where the job follows a DHCP camera and remembers the account it took.
    void SetCameraSources(ICameraDirectory* pDirectory, CCredentialMemory* pCredentials);

    void SetCaptions();
    void ShowCamera(const CameraEntry* pEntry);
    void OnUpgradeFirmware();
    void CancelJob();
    bool IsBusy() const { return m_bBusy; }
    bool OrderAccepted() const { return m_job.OrderAccepted(); }
    CUpgradeHandle& Upgrade() { return m_job.Handle(); }

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInit();
    void StopUpgrade();
    void ShowRememberedAccount();
    void LayoutTexts();
    int TextHeight(HWND hLabel, int nWidth) const;
    void OnClose();
    void AddLogLine(const std::wstring& line, LogLineAction action);
    void OnUpgradeTick(const UpgradeTick& tick) override;
    bool OnSameVersion() override;

    IPrompts& m_prompts;
    CameraEntry m_entry{};
    bool m_bHaveEntry = false;
    bool m_bBusy = false;
    CUpgradeJob m_job;
    CJobBridge m_bridge;
    ICameraDirectory* m_pDirectory = nullptr;
    CCredentialMemory* m_pCredentials = nullptr;
    CSmartAccountModel m_account;
    bool m_bSettingFields = false;
    RECT m_rcRoom{};  // the two texts' room in the page, from the table
    bool m_bRoomKnown = false;  // the page itself writes the fields: not the user's typing
};
