#include "app/sink_queue.h"

#include <algorithm>
#include <chrono>

bool CSinkQueue::Push(SinkMessage msg) {
    bool bAsk = false;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_queue.push_back(std::move(msg));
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
    std::deque<SinkMessage> dropped;  // freed outside the lock
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = std::stable_partition(m_queue.begin(), m_queue.end(),
                                    [&](const SinkMessage& m) { return !pred(m); });
    std::move(it, m_queue.end(), std::back_inserter(dropped));
    m_queue.erase(it, m_queue.end());
}

size_t CSinkQueue::Size() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_queue.size();
}
