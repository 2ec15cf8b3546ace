/*
 * Both events are a flag guarded by a mutex, plus a condition variable. Waits divide program
 * milliseconds by TimeScale, so at scale 10 a 1000 ms wait sleeps 100 ms of real time.
 */
#include "base/event.h"

#include <chrono>

#include "base/clock.h"

namespace zv {

void CManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_bSet = true;
    }
    // The waiters are woken after the lock is released.
    m_cv.notify_all();
}

void CManualResetEvent::Reset() {
    std::lock_guard<std::mutex> lk(m_mu);
    m_bSet = false;
}

bool CManualResetEvent::IsSet() const {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_bSet;
}

bool CManualResetEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> lk(m_mu);
    auto real = std::chrono::duration<double, std::milli>(ms / TimeScale());
    return m_cv.wait_for(lk, real, [this] { return m_bSet; });
}

void CAutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_bSet = true;
    }
    m_cv.notify_one();
}

bool CAutoResetEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> lk(m_mu);
    auto real = std::chrono::duration<double, std::milli>(ms / TimeScale());
    bool set = m_cv.wait_for(lk, real, [this] { return m_bSet; });
    // The flag is cleared whether the wait ended by a Set or by the timeout.
    m_bSet = false;
    return set;
}

}  // namespace zv
