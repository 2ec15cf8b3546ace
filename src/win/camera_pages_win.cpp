#include "win/win_api.h"
#include "win/camera_pages_win.h"

#include "win/general_page.h"
#include "win/others_page.h"
#include "win/smart_upgrade_page.h"

void CWinCameraPages::SetCaptions() {
    m_general.SetCaptions();
    m_others.SetTableCaptions();
    m_smart.SetCaptions();
}

void CWinCameraPages::ShowCamera(const CameraEntry* pEntry) {
    m_general.ShowCamera(pEntry);
    m_others.Model().ShowCamera(pEntry);
    m_smart.ShowCamera(UpgradePageCamera(pEntry));
}

// General follows unless the user edited it; Others always shows the newest facts. The
// Smart Upgrade page is left alone: showing a camera again resets its account fields,
// which may hold what the user is typing.
void CWinCameraPages::CameraRefreshed(const CameraEntry& entry) {
    m_general.CameraRefreshed(entry);
    m_others.Model().CameraRefreshed(entry);
}

bool CWinCameraPages::ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) {
    return m_general.Model().Read(params, strWhy, bStale);
}

void CWinCameraPages::ShowPlannedAddresses(const OneKeyPlan& plan) {
    m_general.Model().ShowPlannedAddresses(plan);
}

void CWinCameraPages::RestoreAddresses() { m_general.Model().RestoreAddresses(); }

bool CWinCameraPages::UpgradeRunning() const { return m_smart.IsBusy(); }

bool CWinCameraPages::UpgradeOrderAccepted() const { return m_smart.OrderAccepted(); }

void CWinCameraPages::CancelUpgrade() { m_smart.CancelJob(); }
