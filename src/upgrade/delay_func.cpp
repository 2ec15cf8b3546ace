/*
 * Runs a worker thread that calls the owner's callback about once per kPeriodMs while the run
 * event is set. SwitchOn and SwitchOff set or reset that event and kick m_wake. ReleaseTimer
 * raises m_bExit, sets both events and joins. A nonzero callback result ends the loop for good.
 */
#include "upgrade/delay_func.h"

#include "base/clock.h"
#include "diag/trace.h"

CDelayFunc::~CDelayFunc() { ReleaseTimer(); }

int CDelayFunc::InitTimer(void* pOwner) {
    TraceOut("\r\n---CDelayFunc::InitTimer---begin---");
    m_pOwner = pOwner;
    m_hRunEvent = std::make_unique<zv::CManualResetEvent>(false);
    m_hRunEvent->Reset();
    m_bExit = 0;
    m_bThreadAlive = true;
    try {
        m_hThread = std::thread(&CDelayFunc::ThreadTimer, this);
    } catch (...) {
        m_bThreadAlive = false;
        return 0;
    }
    TraceOut("\r\n---CDelayFunc::InitTimer---end-----");
    return 1;
}

void CDelayFunc::ReleaseTimer() {
    TraceOut("\r\n---CDelayFunc::ReleaseTimer---begin1---");
    if (m_hThread.joinable()) {
        TraceOut("\r\n---CDelayFunc::ReleaseTimer---begin2---");
        m_bExit = 1;
        // Both events are set because the thread may be blocked on either one. It then rechecks
        // m_bExit after whichever wait returns.
        m_hRunEvent->Set();
        m_wake.Set();
        m_hThread.join();
    }
    m_hRunEvent.reset();
    TraceOut("\r\n---CDelayFunc::ReleaseTimer---end---");
}

void CDelayFunc::SwitchOn() {
    m_bRestart = 1;
    if (m_hRunEvent) m_hRunEvent->Set();
    m_wake.Set();
}

void CDelayFunc::SwitchOff() {
    m_bRestart = 0;
    if (m_hRunEvent) m_hRunEvent->Reset();
    m_wake.Set();
}

void CDelayFunc::ThreadTimer(CDelayFunc* self) {
    self->ProcessTimer();
    TraceOut("\r\n---Exit CDelayFunc::ThreadTimer---");
    self->m_bThreadAlive = false;
}

void CDelayFunc::ProcessTimer() {
    uint32_t last = 0;
    while (!m_bExit) {
        // Without time limit: the thread sleeps as long as the timer is switched off.
        while (!m_hRunEvent->Wait(60000)) {
        }
        if (m_bExit) break;
        ++m_nPasses;
        uint32_t now = zv::GetTickCount();
        // m_bRestart starts at 1, so the first pass after a switch-on restarts the period and no
        // callback comes at once.
        if (m_bRestart) {
            last = now;
            m_bRestart = 0;
        }
        // Unsigned subtraction stays correct across a tick wraparound. With last 1000 and now
        // 1300, the thread sleeps 700 ms.
        if (now - last < kPeriodMs) {
            // Sleeps until the period is over; a switch or a stop ends it early.
            m_wake.Wait(kPeriodMs - (now - last));
            continue;
        }
        TimerFunc fn = m_pfnTimer.load();
        void* user = m_pTimerUser.load();
        if (fn && user && fn(user) != 0) return;
        // The period is timed from the callback's end, so a slow callback stretches the gap
        // instead of causing back-to-back calls.
        last = zv::GetTickCount();
    }
    TraceOut("\r\n---Break CDelayFunc::ProcessTimer---");
}
