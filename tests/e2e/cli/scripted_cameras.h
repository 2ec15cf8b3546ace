// Cameras whose settings answers follow a script, beside the simulated fleet on port
// 8600: each answers searches, and a settings request for one of them is answered as its
// script says: late, twice, by a neighbour under the neighbour's own MAC, or not at all.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "discovery/camera_types.h"

// One settings answer: after nDelayMs, the block of camera nFrom (an index into the
// cameras) with the result code.
struct ScriptedAnswer {
    int nDelayMs = 0;
    size_t nFrom = 0;
    int32_t nCode = SET_RESULT_OK;
};

struct ScriptedCamera {
    CameraParams params{};
    std::vector<ScriptedAnswer> answers;  // to a settings request for this camera
    // A neighbour that gives its answers to every settings request, whichever camera it
    // names (as a camera that takes any broadcast request for itself does).
    bool bAnswersAll = false;
};

// A fixed-address camera: MAC 02:00:00:00:5C:<last>, at strIP with mask strMask.
ScriptedCamera MakeScripted(uint8_t byLast, const std::string& strIP,
                            const std::string& strMask = "255.255.255.0");
std::string MacOf(const ScriptedCamera& cam);

class CScriptedCameras {
public:
    explicit CScriptedCameras(std::vector<ScriptedCamera> cams) : m_vecCams(std::move(cams)) {}
    ~CScriptedCameras();
    // Binds port 8600 beside the fleet's responder; false when it cannot.
    bool Start();
    // Settings requests seen, per camera.
    int Requests(size_t i) const { return m_nRequests[i]; }

private:
    struct Due {
        int64_t nAtMs;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> to;  // sockaddr_in bytes
    };
    void Run();
    void OnDatagram(const uint8_t* data, size_t len, const void* from, unsigned fromLen);

    std::vector<ScriptedCamera> m_vecCams;
    std::atomic<int> m_nRequests[8] = {};
    std::vector<Due> m_vecDue;
    int m_sock = -1;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
