#include "base/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

namespace zv {
namespace {

using steady = std::chrono::steady_clock;

// Scaled time = baseMs + (real - realBase) * scale. A reading takes the current state
// through one atomic pointer, so a clock read never locks: many timers and jobs read it
// at once. A scale change publishes a new state, re-based so the clock never jumps back;
// old states stay alive (a test changes the scale a handful of times), as a reader may
// still hold one.
struct ClockState {
    steady::time_point realBase;
    double baseMs;
    double scale;
};

std::mutex g_changeMu;  // scale changes only
std::deque<ClockState>& States() {
    static std::deque<ClockState> states{{steady::now(), 0.0, 1.0}};
    return states;
}
std::atomic<const ClockState*> g_state{&States().front()};

std::atomic<double> g_scale{1.0};

double NowMs() {
    const ClockState* c = g_state.load(std::memory_order_acquire);
    std::chrono::duration<double, std::milli> real = steady::now() - c->realBase;
    return c->baseMs + real.count() * c->scale;
}

}  // namespace

uint64_t TickCount64() { return static_cast<uint64_t>(NowMs()); }

uint32_t GetTickCount() { return static_cast<uint32_t>(TickCount64()); }

void Sleep(uint32_t ms) {
    double real = ms / g_scale.load();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(real));
}

void SetTimeScale(double scale) {
    if (!(scale >= 1.0)) scale = 1.0;
    std::lock_guard<std::mutex> lk(g_changeMu);
    const ClockState* c = g_state.load();
    auto now = steady::now();
    std::chrono::duration<double, std::milli> real = now - c->realBase;
    States().push_back({now, c->baseMs + real.count() * c->scale, scale});
    g_state.store(&States().back(), std::memory_order_release);
    g_scale.store(scale);
}

double TimeScale() { return g_scale.load(); }

LocalTime GetLocalTime() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace zv
