// The three Qt pages behind the main window's commands.
#pragma once
#include "app/camera_pages.h"

// Adapts the three tab pages to ICameraPages by handing each call on to the General, Others or
// Smart Upgrade page, or to the General page's model, so the window's commands reach the pages
// only through this object.
class CDlgBasicInfo;
class CDlgOtherInfo;
class CDlgSmartUpgd;

class CQtCameraPages : public ICameraPages {
public:
    // The pages are held by plain pointer and never deleted here; each must outlive this object,
    // since every call goes straight to them.
    CQtCameraPages(CDlgBasicInfo* pGeneral, CDlgOtherInfo* pOthers, CDlgSmartUpgd* pSmart)
        : m_pGeneral(pGeneral), m_pOthers(pOthers), m_pSmart(pSmart) {}

    void SetCaptions() override;
    void ShowCamera(const CameraEntry* pEntry) override;
    void CameraRefreshed(const CameraEntry& entry) override;
    bool ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) override;
    void ShowPlannedAddresses(const OneKeyPlan& plan) override;
    void RestoreAddresses() override;
    bool UpgradeRunning() const override;
    bool UpgradeOrderAccepted() const override;
    void CancelUpgrade() override;

private:
    CDlgBasicInfo* m_pGeneral;
    CDlgOtherInfo* m_pOthers;
    CDlgSmartUpgd* m_pSmart;
};
