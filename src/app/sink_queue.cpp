/*
 * Keeps the inbox bounded by merging messages as they arrive, all under one mutex. Found-camera
 * and device messages are indexed by key in two maps that point at their queued messages, so a
 * newer reply overwrites the queued one in place and keeps its position. Pop removes a message's
 * index entry before taking the message out, and RemoveIf rebuilds both maps. The drain-pending
 * flag lets only the first push after a drain began ask the caller to wake the consumer.
 */
#include "app/sink_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/app_messages.h"

namespace {

bool IsCamera(const SinkMessage& m) {
    return m.message == WM_SEARCH_RESULT && m.wParam == zv::WPARAM(SEARCH_EVENT_FOUND) &&
           m.pBlock;
}

// MAC and address text of a found camera.
std::string CameraKey(const SinkMessage& m) {
    const CameraParams& p = m.pBlock->params;
    // The key is the six MAC bytes, then the address text, bounded by strnlen since the field need
    // not end in a zero. One MAC at two addresses gives two keys.
    std::string key(reinterpret_cast<const char*>(p.byMacAddr), 6);
    key.append(p.szIP, strnlen(p.szIP, sizeof p.szIP));
    return key;
}

bool IsDevice(const SinkMessage& m) {
    return (m.message == WM_DEVICE_SEEN || m.message == WM_DEVICE_BYE) && m.pDevice;
}

// Messages that say nothing a message just like them before them has not said.
bool Repeats(const SinkMessage& m, const std::deque<SinkMessage>& q) {
    // Only the queue's last message is compared, so a prune queued behind a camera reply is kept.
    return (m.message == WM_SEARCH_PRUNE || m.message == WM_DEVICE_PROBED) && !q.empty() &&
           q.back().message == m.message;
}

}  // namespace

void CSinkQueue::EnqueueDevice(SinkMessage& msg) {
    const std::string& key = msg.pDevice->strEndpoint;
    if (auto it = m_mapDevices.find(key); it != m_mapDevices.end()) {
        // The newest word of the device wins, sighting or Bye, in the queued one's place.
        it->second->message = msg.message;
        it->second->pDevice = std::move(msg.pDevice);
        return;
    }
    if (m_mapDevices.size() >= kMaxQueuedDevices) {
        ++m_nDropped;
        return;
    }
    // key refers into msg's sighting, so it is copied before msg moves into the queue.
    std::string copy = key;
    m_queue.push_back(std::move(msg));
    m_mapDevices.emplace(std::move(copy), &m_queue.back());
}

void CSinkQueue::Enqueue(SinkMessage& msg) {
    if (Repeats(msg, m_queue)) return;
    if (IsDevice(msg)) return EnqueueDevice(msg);
    if (!IsCamera(msg)) {
        m_queue.push_back(std::move(msg));
        return;
    }
    std::string key = CameraKey(msg);
    if (auto it = m_mapCameras.find(key); it != m_mapCameras.end()) {
        it->second->pBlock = std::move(msg.pBlock);  // the newest reply wins
        return;
    }
    if (m_mapCameras.size() >= kMaxQueuedCameras) {
        ++m_nDropped;
        return;
    }
    m_queue.push_back(std::move(msg));
    m_mapCameras.emplace(std::move(key), &m_queue.back());
}

void CSinkQueue::IndexCameras() {
    m_mapCameras.clear();
    m_mapDevices.clear();
    for (SinkMessage& m : m_queue) {
        if (IsCamera(m)) m_mapCameras.emplace(CameraKey(m), &m);
        if (IsDevice(m)) m_mapDevices.emplace(m.pDevice->strEndpoint, &m);
    }
}

bool CSinkQueue::Push(SinkMessage msg) {
    bool bAsk = false;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        Enqueue(msg);
        if (m_queue.empty()) return false;
        // Only the first push after BeginDrain cleared the flag returns true, so a burst of pushes
        // asks for one drain.
        bAsk = !m_bDrainPending;
        m_bDrainPending = true;
    }
    m_cv.notify_one();
    return bAsk;
}

void CSinkQueue::BeginDrain() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_bDrainPending = false;
}

bool CSinkQueue::Pop(SinkMessage& out) {
    std::lock_guard<std::mutex> lk(m_mu);
    if (m_queue.empty()) return false;
    // The index entry goes first: CameraKey reads the block, which the move below takes away.
    if (IsCamera(m_queue.front())) m_mapCameras.erase(CameraKey(m_queue.front()));
    if (IsDevice(m_queue.front())) m_mapDevices.erase(m_queue.front().pDevice->strEndpoint);
    out = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool CSinkQueue::WaitFor(uint32_t nMs) {
    std::unique_lock<std::mutex> lk(m_mu);
    return m_cv.wait_for(lk, std::chrono::milliseconds(nMs), [this] { return !m_queue.empty(); });
}

bool CSinkQueue::NeedsDrain() {
    std::lock_guard<std::mutex> lk(m_mu);
    if (m_queue.empty() || m_bDrainPending) return false;
    m_bDrainPending = true;
    return true;
}

void CSinkQueue::RemoveIf(const std::function<bool(const SinkMessage&)>& pred) {
    // dropped is declared before the lock, so it is destroyed after the lock is released.
    std::deque<SinkMessage> dropped;  // freed outside the lock
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = std::stable_partition(m_queue.begin(), m_queue.end(),
                                    [&](const SinkMessage& m) { return !pred(m); });
    std::move(it, m_queue.end(), std::back_inserter(dropped));
    m_queue.erase(it, m_queue.end());
    // Erasing from the middle of a deque moves its elements, so both maps are rebuilt from the
    // messages that remain.
    IndexCameras();
}

size_t CSinkQueue::Size() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_queue.size();
}

uint64_t CSinkQueue::Dropped() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_nDropped;
}
