// Junk at port 3702: the finder's cost per datagram of each kind beside a valid one's, and
// whether the devices stay found while a mixed flood goes on.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench_watch.h"
#include "wsd_peers.h"

namespace bench {
namespace {

constexpr int kFloodRate = 20000;
constexpr size_t kFloodDevices = 100;

// UDP datagrams this namespace dropped because a socket's receive buffer was full.
uint64_t RcvbufErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    for (std::string line; std::getline(snmp, line);)
        if (line.rfind("Udp:", 0) == 0) (names.empty() ? names : values) = line;
    std::istringstream n(names), v(values);
    for (std::string name, value; n >> name && v >> value;)
        if (name == "RcvbufErrors") return std::stoull(value);
    return 0;
}

// The finder thread's CPU, the datagrams it read and those the kernel dropped for it (and
// for the devices) over a stretch of time.
struct Stretch {
    CWsdFinder& finder;
    CWatch& watch;
    double cpu0;
    uint64_t read0, refused0, dropped0;
    Stretch(CWsdFinder& f, CWatch& w)
        : finder(f),
          watch(w),
          cpu0(w.ThreadCpu()),
          read0(f.Received()),
          refused0(f.Refused()),
          dropped0(RcvbufErrors()) {}
    uint64_t Dropped() const { return RcvbufErrors() - dropped0; }
    double CpuUs() const { return (watch.ThreadCpu() - cpu0) * 1e6; }
    uint64_t Read() const { return finder.Received() - read0; }
    uint64_t Refused() const { return finder.Refused() - refused0; }
};

// One round of Probes answered by the whole fleet: devices found.
size_t ProbeRound(CWsdFinder& finder, CWatch& watch, size_t n) {
    watch.Reset();
    finder.ProbeNow();
    return watch.WaitFound(n, 900);
}

}  // namespace

void BenchJunk(int rounds) {
    LoopbackMulticast();
    COnvifFleet fleet(Sources("127.1.", kFloodDevices), 500);
    CWatch watch;
    CWsdFinder finder;
    if (!fleet.Start("127.0.0.1") || finder.Start(L"127.0.0.1", watch.Callback()) != 1) {
        std::printf("junk: cannot start the fleet or the finder\n");
        std::exit(1);
    }
    watch.WaitFound(kFloodDevices, 900);
    const sockaddr_in prober = fleet.Prober();
    std::printf(
        "Junk at port 3702 (loopback, %zu ONVIF devices answering, finder's Probe port "
        "%u):\n",
        kFloodDevices, ntohs(prober.sin_port));

    Stretch valid(finder, watch);
    size_t worst = kFloodDevices;
    for (int r = 0; r < rounds; ++r)
        worst = std::min(worst, ProbeRound(finder, watch, kFloodDevices));
    std::printf(
        "  no junk:   %llu datagrams read in %d rounds, CPU %.1f us per datagram read "
        "(valid ProbeMatches); fewest found in a round %zu/%zu\n",
        static_cast<unsigned long long>(valid.Read()), rounds,
        valid.CpuUs() / std::max<uint64_t>(1, valid.Read()), worst, kFloodDevices);

    for (Junk k : kAllJunk) {
        Stretch s(finder, watch);
        CJunkFlood flood({k}, kFloodRate, "127.0.0.1", prober);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        flood.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf(
            "  %-22s sent %6llu, read %6llu, refused %6llu, dropped (buffer full) %6llu, "
            "CPU %.1f us per datagram read\n",
            JunkName(k), static_cast<unsigned long long>(flood.Sent()),
            static_cast<unsigned long long>(s.Read()), static_cast<unsigned long long>(s.Refused()),
            static_cast<unsigned long long>(s.Dropped()),
            s.CpuUs() / std::max<uint64_t>(1, s.Read()));
    }

    // All kinds at once while the devices keep answering and announcing themselves.
    Stretch mixed(finder, watch);
    CJunkFlood flood({std::begin(kAllJunk), std::end(kAllJunk)}, kFloodRate, "127.0.0.1", prober);
    const auto t0 = Clock::now();
    size_t fewest = kFloodDevices;
    uint64_t hellosHeard = 0, hellosSent = 0;
    for (int r = 0; r < rounds; ++r) {
        fewest = std::min(fewest, ProbeRound(finder, watch, kFloodDevices));
        for (size_t i = 0; i < kFloodDevices; ++i, ++hellosSent) fleet.Hello(i);
        watch.WaitFound(SIZE_MAX, 300);  // lets the Hellos arrive
        hellosHeard += watch.Hellos();
    }
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    flood.Stop();
    std::printf(
        "  mixed flood %llu datagrams in %.1f s (%.0f/s): fewest devices found in a round "
        "%zu/%zu over %d rounds; Hellos heard %llu/%llu; finder read %llu, refused %llu, "
        "dropped (buffer full) %llu; CPU %.1f us per datagram read, %.1f %% of a core\n",
        static_cast<unsigned long long>(flood.Sent()), secs, flood.Sent() / secs, fewest,
        kFloodDevices, rounds, static_cast<unsigned long long>(hellosHeard),
        static_cast<unsigned long long>(hellosSent), static_cast<unsigned long long>(mixed.Read()),
        static_cast<unsigned long long>(mixed.Refused()),
        static_cast<unsigned long long>(mixed.Dropped()),
        mixed.CpuUs() / std::max<uint64_t>(1, mixed.Read()), mixed.CpuUs() / 1e4 / secs);
    finder.Stop();
    fleet.Stop();
}

}  // namespace bench
