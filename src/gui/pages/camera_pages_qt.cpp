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
    m_pSmart->ShowCamera(pEntry);
}

// Not followed yet: the pages keep the values of the moment the camera was selected.
void CQtCameraPages::CameraRefreshed(const CameraEntry&) {}

bool CQtCameraPages::ReadGeneral(CameraParams& params, std::wstring&, bool& bStale) {
    bStale = false;
    m_pGeneral->GetCameraParams(params);
    return true;
}

void CQtCameraPages::ShowPlannedAddresses(const OneKeyPlan& plan) {
    m_pGeneral->SetAddressFields(plan.strIP, plan.strMask, plan.strGateway, plan.strDns1,
                                 plan.strDns2);
}

void CQtCameraPages::RestoreAddresses() { m_pGeneral->RestoreAddressFields(); }

bool CQtCameraPages::UpgradeRunning() const { return m_pSmart->IsBusy(); }

bool CQtCameraPages::UpgradeOrderAccepted() const { return false; }

void CQtCameraPages::CancelUpgrade() { m_pSmart->CancelJob(); }
