// The search session's inbox: the messages the scheduler and the search callback post,
// kept in arrival order until the session's own thread handles them. It owns the camera
// block a found-camera message carries, so the block is freed exactly once, handled or not.
//
// A window drains it in short slices (one event of its toolkit per slice), so a burst of
// thousands of replies never keeps the event loop from timers, input and repaints for
// long, and a prune is never handled before the cameras that arrived ahead of it. The
// command line waits on it instead.
//
// Its size stays bounded however long nobody drains it (the command line at a question
// or a password prompt, a fleet and forged replies still arriving): a camera's newer
// reply replaces its queued one (same MAC and address), a prune behind a prune adds
// nothing, and past kMaxQueuedCameras queued cameras a reply from one not yet queued is
// dropped, as the list drops a reply while it is busy: the camera's next reply adds it.
// The devices of WS-Discovery go the same way, keyed by endpoint address: a device's
// newer sighting or Bye replaces its queued one, a probe behind a probe adds nothing, and
// past kMaxQueuedDevices a device not yet queued is dropped.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/message.h"
#include "camlist/camera_list.h"
#include "discovery/camera_types.h"

// The finder of WS-Discovery's messages; the inbox is their only way in.
constexpr uint32_t WM_DEVICE_SEEN = 0x7F0;    // a ProbeMatch or Hello: pDevice
constexpr uint32_t WM_DEVICE_BYE = 0x7F1;     // a Bye: pDevice (its endpoint)
constexpr uint32_t WM_DEVICE_PROBED = 0x7F2;  // a Probe went out

struct SinkMessage {
    uint32_t message = 0;
    zv::WPARAM wParam = 0;
    std::unique_ptr<CameraEntry> pBlock;  // set for WM_SEARCH_RESULT 4
    uint8_t byMac[6] = {};                // the MAC a settings answer names
    std::unique_ptr<DeviceSighting> pDevice;  // set for WM_DEVICE_SEEN and WM_DEVICE_BYE
};

class CSinkQueue {
public:
    static constexpr size_t kMaxQueuedCameras = 4096;
    static constexpr size_t kMaxQueuedDevices = 4096;

    // Any thread. Takes the message (and its block, if any). True when no drain is
    // pending: the caller then asks for one.
    bool Push(SinkMessage msg);
    // Consumer, at the start of a drain: pushes from now on ask for a new drain.
    void BeginDrain();
    // Consumer: the oldest message; false when empty.
    bool Pop(SinkMessage& out);
    // Consumer: waits up to nMs for a message; true when one is queued.
    bool WaitFor(uint32_t nMs);
    // Consumer, when a drain stops early: true when messages remain and no drain is
    // pending (the caller then asks for one).
    bool NeedsDrain();
    // Drops (and frees) the messages pred picks.
    void RemoveIf(const std::function<bool(const SinkMessage&)>& pred);
    size_t Size();
    // Replies dropped at the bound since construction.
    uint64_t Dropped();

private:
    // Under m_mu: takes the message into the queue, merges it, or drops it.
    void Enqueue(SinkMessage& msg);
    void EnqueueDevice(SinkMessage& msg);
    void IndexCameras();

    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<SinkMessage> m_queue;
    // The queued found-camera messages by MAC and address (a deque keeps its elements in
    // place while the ends change).
    std::unordered_map<std::string, SinkMessage*> m_mapCameras;
    std::unordered_map<std::string, SinkMessage*> m_mapDevices;  // by endpoint
    uint64_t m_nDropped = 0;
    bool m_bDrainPending = false;
};
