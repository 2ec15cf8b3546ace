#include <mutex>

#include "cli/stop_signals.h"

namespace {

// The lock makes a stop request and the end of a CStopWake exclusive: once the
// destructor has returned, its function is never called again.
std::mutex g_mu;
std::function<void()> g_fnWake;

}  // namespace

CStopWake::CStopWake(std::function<void()> fn) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_fnWake = std::move(fn);
}

CStopWake::~CStopWake() {
    std::lock_guard<std::mutex> lk(g_mu);
    g_fnWake = nullptr;
}

void RunStopWake() {
    std::lock_guard<std::mutex> lk(g_mu);
    if (g_fnWake) g_fnWake();
}
