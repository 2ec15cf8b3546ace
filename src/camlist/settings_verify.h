// Watching a settings change take effect: after a camera accepted a settings request,
// the search passes that follow should show it (by MAC) with the settings that were
// sent. A camera that accepted and then kept its old settings, or never came back, is
// "not verified" once the wait is over.
#pragma once
#include <cstdint>
#include <string>

#include "discovery/camera_types.h"

// How long a change is watched for.
constexpr uint32_t kVerifyMs = 10000;

// The fields a settings request changes, compared as the camera reports them: name,
// port, network mode, and for a fixed address the five addresses. A DHCP camera may be
// seen at any address (its server hands out the address, mask, gateway and DNS).
bool ShowsSentSettings(const CameraParams& sent, const CameraParams& seen);

class CSettingsVerifier {
public:
    // Starts watching for sent (its MAC) at nNowMs, for nWaitMs.
    void Start(const CameraParams& sent, uint64_t nNowMs, uint32_t nWaitMs = kVerifyMs);
    // A search reply; true when it is the camera with the sent settings (verified).
    bool Observe(const CameraEntry& seen);
    bool Active() const { return m_bActive; }
    bool Verified() const { return m_bVerified; }
    // Watching and not verified by nNowMs after the wait: the change did not show.
    bool Expired(uint64_t nNowMs) const {
        return m_bActive && !m_bVerified && nNowMs >= m_nStartMs + m_nWaitMs;
    }
    void Stop() { m_bActive = false; }
    // Where the camera was seen with its new settings, and the MAC text watched.
    std::wstring SeenIP() const { return m_strSeenIP; }
    int SeenPort() const { return m_nSeenPort; }
    std::wstring MacTextOf() const;

private:
    CameraParams m_sent{};
    uint64_t m_nStartMs = 0;
    uint32_t m_nWaitMs = kVerifyMs;
    bool m_bActive = false;
    bool m_bVerified = false;
    std::wstring m_strSeenIP;
    int m_nSeenPort = 0;
};
