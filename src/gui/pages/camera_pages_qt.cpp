#include "gui/pages/camera_pages_qt.h"

#include "gui/pages/general_page.h"
#include "gui/pages/others_page.h"
#include "gui/upgrade/smart_upgrade_page.h"

void CQtCameraPages::SetCaptions() {
    m_pGeneral->SetCaptions();
    m_pOthers->SetCaptions();
    m_pSmart->SetCaptions();
}

void CQtCameraPages::ShowCamera(const CameraEntry* pEntry) {
    m_pGeneral->ShowCamera(pEntry);
    m_pOthers->ShowCamera(pEntry);
    m_pSmart->ShowCamera(UpgradePageCamera(pEntry));
}

// General follows unless the user edited it; Others always shows the newest facts. The
// Smart Upgrade page is not refreshed here: showing a camera again resets its account
// fields, which may hold what the user is typing.
void CQtCameraPages::CameraRefreshed(const CameraEntry& entry) {
    m_pGeneral->CameraRefreshed(entry);
    m_pOthers->CameraRefreshed(entry);
}

bool CQtCameraPages::ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) {
    return m_pGeneral->Model().Read(params, strWhy, bStale);
}

void CQtCameraPages::ShowPlannedAddresses(const OneKeyPlan& plan) {
    m_pGeneral->Model().ShowPlannedAddresses(plan);
}

void CQtCameraPages::RestoreAddresses() { m_pGeneral->Model().RestoreAddresses(); }

bool CQtCameraPages::UpgradeRunning() const { return m_pSmart->IsBusy(); }

bool CQtCameraPages::UpgradeOrderAccepted() const { return m_pSmart->OrderAccepted(); }

void CQtCameraPages::CancelUpgrade() { m_pSmart->CancelJob(); }
