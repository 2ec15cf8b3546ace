// What the main window's commands ask of the three camera pages (General, Others, Smart
// Upgrade), and nothing more. Each front end implements it over its own pages; tests
// implement it with a fake.
#pragma once
#include <string>

#include "camlist/camera_list.h"
#include "camlist/onekey_plan.h"
#include "discovery/camera_types.h"

// The camera the upgrade pages may work on: none for a device row of WS-Discovery (no
// request of ours goes to another maker's device). Each front end hands its Smart
// Upgrade page this instead of the selected row.
inline const CameraEntry* UpgradePageCamera(const CameraEntry* pEntry) {
    return pEntry && !IsDeviceRow(*pEntry) ? pEntry : nullptr;
}

class ICameraPages {
public:
    virtual ~ICameraPages() = default;
    // Reload every caption in the language in force.
    virtual void SetCaptions() = 0;
    // The selected camera (null: none). The pages keep their own copies.
    virtual void ShowCamera(const CameraEntry* pEntry) = 0;
    // The selected camera answered with other values: the pages follow them, except the
    // General page's fields once the user edited them.
    virtual void CameraRefreshed(const CameraEntry& entry) = 0;
    // Apply: the General page's values written into params (name, port, mode, addresses);
    // false with the reason when a value is refused. bStale: the user edited the page and
    // the camera's own values changed since it was shown.
    virtual bool ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) = 0;
    // One Key Set: show the planned addresses, or the camera's own again (cancelled).
    virtual void ShowPlannedAddresses(const OneKeyPlan& plan) = 0;
    virtual void RestoreAddresses() = 0;
    // An upgrade job runs on the Smart Upgrade page.
    virtual bool UpgradeRunning() const = 0;
    // The running job's camera already took the firmware (the download order or the
    // upload): stopping now leaves it installing on its own.
    virtual bool UpgradeOrderAccepted() const = 0;
    // Stops the running job at the user's request.
    virtual void CancelUpgrade() = 0;
};
