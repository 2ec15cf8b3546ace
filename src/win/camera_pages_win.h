// ICameraPages over the window's three pages.
#pragma once
#include "win/win_api.h"
#include "app/camera_pages.h"

class CWinGeneralPage;
class CWinOthersPage;
class CWinSmartPage;

// Forwards each ICameraPages call to the page that handles that part, holding nothing but the
// three page references, so the pages must outlive it.
class CWinCameraPages : public ICameraPages {
public:
    CWinCameraPages(CWinGeneralPage& general, CWinOthersPage& others, CWinSmartPage& smart)
        : m_general(general), m_others(others), m_smart(smart) {}

    void SetCaptions() override;
    void ShowCamera(const CameraEntry* pEntry) override;
    void CameraRefreshed(const CameraEntry& entry) override;
    bool ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) override;
    void ShowPlannedAddresses(const OneKeyPlan& plan) override;
    void RestoreAddresses() override;
    // These three calls all go to the Smart Upgrade page's job: its busy state, whether its order
    // was accepted, and cancelling it.
    bool UpgradeRunning() const override;
    bool UpgradeOrderAccepted() const override;
    void CancelUpgrade() override;

private:
    CWinGeneralPage& m_general;
    CWinOthersPage& m_others;
    CWinSmartPage& m_smart;
};
