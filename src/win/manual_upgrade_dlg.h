// The manual upgrade dialog (template 133): a firmware file uploaded to one camera as web
// UI or system firmware, with a status line and the upload's progress; the result in a
// box, then the dialog closes.
#pragma once
#include "win/win_api.h"

#include <string>

#include "app/camera_directory.h"
#include "app/ports.h"
#include "app/upgrade_job.h"
#include "win/job_bridge.h"
#include "win/win_dialog.h"

class CWinManualUpgradeDlg : public CWinDialog, private IUpgradeJobListener {
public:
    CWinManualUpgradeDlg(IPrompts& prompts, const CameraEntry& entry, std::wstring strUser,
                         std::wstring strPwd);
    ~CWinManualUpgradeDlg() override;
    void SetCameraSources(ICameraDirectory* pDirectory, CCredentialMemory* pCredentials);

    // Modal; Enter and Escape aimed at the dialog are dropped.
    INT_PTR Run(HWND hOwner);
    // The same dialog without its own loop (tests drive it); Result() says how it ended.
    HWND CreateModeless(HWND hOwner);
    INT_PTR Result() const { return m_nResult; }
    bool JobRunning() const { return m_job.Running(); }
    // The camera answered the upload and installs the file on its own now.
    bool OrderAccepted() const { return m_job.OrderAccepted(); }

    void OnUpgrade();

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK KeyFilter(int nCode, WPARAM wParam, LPARAM lParam);
    void OnInit();
    void OnBrowse();
    void OnCancel();
    void ShowTicks();
    void ShowProgress(long long nSent, long long nTotal);
    void End(INT_PTR r);
    void Shutdown();
    void OnUpgradeTick(const UpgradeTick& tick) override;
    bool OnSameVersion() override { return false; }

    IPrompts& m_prompts;
    CameraEntry m_entry;
    std::wstring m_strUser, m_strPwd;
    CUpgradeJob m_job{UpgradeJobKind::StatusLine};
    CJobBridge m_bridge;
    ICameraDirectory* m_pDirectory = nullptr;
    CCredentialMemory* m_pCredentials = nullptr;
    int m_nFirmwareKind = 0;  // 0 web UI, 1 system
    bool m_bShutDown = false;
    bool m_bModal = false;
    INT_PTR m_nResult = 0;
    HHOOK m_hHook = nullptr;
};
