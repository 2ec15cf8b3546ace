// bench_session: the search session as a front end drives it, with a few simulated
// cameras on loopback (or none).
//  1. adapter switch (Stop, then Start on the adapter again) and close (Stop): the time
//     each call takes, over R rounds, while the cameras answer;
//  2. a search with no camera, waited out the way the command line waits (Pump until the
//     deadline): wake-ups of the process per second (voluntary context switches) and its
//     CPU, over S seconds.
// Run as root inside a network namespace:
//   unshare -n sh -c 'ip link set lo up; bench_session [R] [S]'
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/search_session.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-30s median %7.2f ms, p90 %7.2f ms, max %7.2f ms (%zu rounds)\n", what,
                v[v.size() / 2], v[v.size() * 9 / 10], v.back(), v.size());
}

void SwitchAndClose(int rounds) {
    camsim::Fleet fleet;
    for (const camsim::SimCamera& c : camsim::MakeFleet(20)) fleet.Add(c);
    camsim::DiscoveryResponder responder(fleet);
    if (!responder.Start()) {
        std::printf("cannot bind port 8600\n");
        std::exit(1);
    }
    std::vector<double> switches, closes;
    for (int r = 0; r < rounds; ++r) {
        CSearchSession session;
        if (session.Start(L"127.0.0.1") != SEARCH_STARTED) std::exit(1);
        // Let it search and receive a little, at a different point of its rhythm each
        // round (the stop may meet a wait, a pass or the delay before a prune).
        session.Pump(static_cast<uint32_t>(100 + (r * 137) % 2300));
        auto t0 = Clock::now();
        session.Stop();
        session.List().Clear();
        if (session.Start(L"127.0.0.1") != SEARCH_STARTED) std::exit(1);
        switches.push_back(Ms(t0));
        session.Pump(static_cast<uint32_t>(100 + (r * 251) % 2300));
        t0 = Clock::now();
        session.Stop();
        closes.push_back(Ms(t0));
    }
    responder.Stop();
    std::printf("Adapter switch and close with 20 cameras answering (loopback):\n");
    Report("switch (Stop + Start):", switches);
    Report("close (Stop):", closes);
}

void IdleWakeups(double seconds) {
    CSearchSession session;
    if (session.Start(L"127.0.0.1") != SEARCH_STARTED) std::exit(1);
    session.Pump(500);  // past the start-up
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    auto t0 = Clock::now();
    session.Pump(static_cast<uint32_t>(seconds * 1000));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &r1);
    session.Stop();
    double cpu = (r1.ru_utime.tv_sec - r0.ru_utime.tv_sec) + (r1.ru_stime.tv_sec - r0.ru_stime.tv_sec) +
                 ((r1.ru_utime.tv_usec - r0.ru_utime.tv_usec) + (r1.ru_stime.tv_usec - r0.ru_stime.tv_usec)) / 1e6;
    std::printf("Searching with no camera, waiting as the command line does, %.0f s:\n", wall);
    std::printf("  %.2f wake-ups/s (voluntary context switches), CPU %.4f %% of a core\n",
                (r1.ru_nvcsw - r0.ru_nvcsw) / wall, 100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    SwitchAndClose(rounds);
    IdleWakeups(seconds);
    return 0;
}
