// The Others page without a toolkit: the firmware version, MAC address and DDNS password
// of the selected camera, following the camera as it reports again (a new version after an
// upgrade), and the camera the Manual Upgrade button works on.
#pragma once
#include <optional>
#include <string>

#include "discovery/camera_types.h"

struct OthersValues {
    bool bEnabled = false;  // a camera of ours is shown: fields and the button enabled
    std::wstring strVersion;
    std::wstring strMac;
    std::wstring strDdnsPwd;

    bool operator==(const OthersValues&) const = default;
};

class IOthersView {
public:
    virtual ~IOthersView() = default;
    virtual void SetValues(const OthersValues& v) = 0;
};

class COthersModel {
public:
    explicit COthersModel(IOthersView& view) : m_view(view) {}

    // Shows a camera, or clears the page (null).
    void ShowCamera(const CameraEntry* pEntry);
    // The shown camera reported again (same MAC): the page shows its new values.
    void CameraRefreshed(const CameraEntry& entry);
    // The camera the page shows (the one a manual upgrade is for), or null.
    const CameraEntry* Shown() const { return m_entry ? &*m_entry : nullptr; }

    static OthersValues ValuesOf(const CameraEntry* pEntry);

private:
    IOthersView& m_view;
    std::optional<CameraEntry> m_entry;
};
