// What the benchmark reads of the finder: the endpoints it handed on and its thread's CPU.
#pragma once
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "wsd/wsd_finder.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using zv::wsd::CWsdFinder;
using zv::wsd::WsdEvent;

inline double CpuOf(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// What the finder handed on, seen from its callback (which runs on the finder's thread, so
// the callback also learns that thread's CPU clock).
class CWatch {
public:
    std::function<void(const WsdEvent&)> Callback() {
        return [this](const WsdEvent& ev) {
            std::lock_guard<std::mutex> lk(m_mu);
            if (!m_bClock) m_bClock = pthread_getcpuclockid(pthread_self(), &m_clock) == 0;
            if (ev.nKind == WsdEvent::kMatch) {
                ++m_nMatches;
                for (const auto& e : ev.pMessage->vecEndpoints)
                    if (m_found.insert(e.strAddress).second) m_last = Clock::now();
            } else if (ev.nKind == WsdEvent::kHello) {
                ++m_nHellos;
            } else if (ev.nKind == WsdEvent::kBye) {
                ++m_nByes;
            }
            m_cv.notify_all();
        };
    }
    // Forgets the devices found (the counts go on).
    void Reset() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_found.clear();
    }
    // Waits until n devices are found or none more came for quietMs; how many were.
    size_t WaitFound(size_t n, int quietMs) {
        std::unique_lock<std::mutex> lk(m_mu);
        size_t seen = m_found.size();
        auto quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
        while (m_found.size() < n && m_cv.wait_until(lk, quietUntil) != std::cv_status::timeout) {
            if (m_found.size() == seen) continue;  // another event, or a device again
            seen = m_found.size();
            quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
        }
        return m_found.size();
    }
    double ThreadCpu() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_bClock ? CpuOf(m_clock) : 0;
    }
    uint64_t Matches() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_nMatches;
    }
    uint64_t Hellos() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_nHellos;
    }
    uint64_t Byes() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_nByes;
    }
    Clock::time_point LastFound() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_last;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::set<std::string> m_found;
    uint64_t m_nMatches = 0, m_nHellos = 0, m_nByes = 0;
    Clock::time_point m_last;
    bool m_bClock = false;
    clockid_t m_clock{};
};

// Loopback carries no multicast until told to (this is the bench's own namespace).
inline void LoopbackMulticast() {
    if (std::system("ip link set lo multicast on && ip route replace 224.0.0.0/4 dev lo") != 0) {
        std::printf("cannot turn multicast on for loopback (root, inside unshare -n)\n");
        std::exit(1);
    }
}

// Junk at port 3702 on loopback during rounds of Probes (bench_wsd_junk.cpp).
void BenchJunk(int rounds);
// nOnvif devices and nCams of our cameras (answering within spreadMs) at once, alternating
// rounds without and with the finder; on loopback (segmentScript empty) or on the segment.
void BenchFleet(size_t nOnvif, size_t nCams, int spreadMs, int rounds,
                const std::string& segmentScript);

}  // namespace bench
