// What both upgrade windows take from the main window for their job: its live camera
// list as the job's camera directory, and the MAC text the account memory is keyed by.
#pragma once
#include <string>

#include "app/camera_directory.h"
#include "discovery/camera_types.h"

class CZarvonDlg;

namespace upgui {

// The main window's camera list, for following a DHCP camera by its MAC (any thread).
class CWindowDirectory : public ICameraDirectory {
public:
    explicit CWindowDirectory(CZarvonDlg* pDlg) : m_pDlg(pDlg) {}
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) override;

private:
    CZarvonDlg* m_pDlg;
};

// "%02X:..." of the MAC bytes, as the job and the account memory name the camera.
std::wstring MacText(const CameraParams& params);

}  // namespace upgui
