// What the upgrade windows take for their job: a directory they own over the window's
// camera list, and the MAC text the account memory is keyed by.
#pragma once
#include <string>

#include "app/camera_directory.h"
#include "discovery/camera_types.h"

namespace upgui {

// The window's camera list, for following a DHCP camera by its MAC (any thread).
class CWindowDirectory : public ICameraDirectory {
public:
    explicit CWindowDirectory(ICameraDirectory* pCameras) : m_pCameras(pCameras) {}
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) override {
        return m_pCameras->FindCameraByMac(strMac, strIP, nPort);
    }

private:
    ICameraDirectory* m_pCameras;
};

// "%02X:..." of the MAC bytes, as the job and the account memory name the camera.
std::wstring MacText(const CameraParams& params);

}  // namespace upgui
