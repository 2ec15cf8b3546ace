// Events for threads that sleep until their next piece of work.
// A manual-reset event: once set it stays set, and every waiter passes, until Reset.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zv {

class CManualResetEvent {
public:
    explicit CManualResetEvent(bool initiallySet = false) : m_bSet(initiallySet) {}
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits at most ms milliseconds of program time (see clock.h); true when set.
    bool Wait(uint32_t ms);

private:
    mutable std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_bSet;
};

// An auto-reset event: Set wakes one wait (a Set with nobody waiting ends the next wait
// at once) and the wait clears it. For threads that sleep until a deadline or a stop.
class CAutoResetEvent {
public:
    void Set();
    // Waits at most ms milliseconds of program time (see clock.h); true when it was set.
    bool Wait(uint32_t ms);

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    bool m_bSet = false;
};

}  // namespace zv
