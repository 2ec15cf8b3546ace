// Where an upgrade job looks a camera up by its MAC: a DHCP camera may come back from
// its restart at another address. The window and the command line both keep a live
// camera list; tests hand a fake.
#pragma once
#include <string>
#include <string_view>

#include "camlist/camera_list.h"

class CCredentialMemory;

class ICameraDirectory {
public:
    virtual ~ICameraDirectory() = default;
    // 1 with the camera's address and HTTP port now; 0 when it is not listed (or the list
    // is busy). Any thread.
    virtual int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) = 0;
};

// The directory over a camera list (the window's, or a search session's).
class CCameraListDirectory : public ICameraDirectory {
public:
    explicit CCameraListDirectory(CCameraList& list) : m_list(list) {}
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) override {
        return m_list.FindCameraByMac(strMac, strIP, nPort);
    }

private:
    CCameraList& m_list;
};

// What an upgrade page or dialog takes from the window it serves: the live camera list to
// follow a DHCP camera, and the accounts cameras accepted in this run (null: none).
struct UpgradeContext {
    ICameraDirectory* pCameras = nullptr;
    CCredentialMemory* pCredentials = nullptr;
};
