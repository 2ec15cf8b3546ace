// Junk at port 3702: the finder's cost per datagram of each kind beside a valid one's, and
// whether the devices stay found while a mixed flood goes on.
#include <net/if.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench_watch.h"
#include "onvif_device.h"
#include "onvif_responder.h"
#include "wsd_peers.h"

namespace bench {
namespace {

constexpr int kFloodRate = 20000;
constexpr size_t kFloodDevices = 100;
constexpr size_t kFlappingDevices = 20;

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

// Datagrams dropped for a full buffer at the UDP socket on 127.0.0.1:port (/proc/net/udp).
uint64_t SocketDrops(uint16_t port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream udp("/proc/net/udp");
    for (std::string line; std::getline(udp, line);) {
        std::istringstream f(line);
        std::vector<std::string> t;
        for (std::string w; f >> w;) t.push_back(w);
        if (t.size() > 12 && t[1] == local) return std::stoull(t[12]);
    }
    return 0;
}

// The finder thread's CPU, the datagrams it read and those the kernel dropped for a full
// buffer (at every socket of the namespace, the devices' too) over a stretch of time.
struct Stretch {
    CWsdFinder& finder;
    CWatch& watch;
    uint16_t port;  // of the finder's Probe socket
    double cpu0;
    uint64_t read0, refused0, dropped0, probeDropped0;
    Stretch(CWsdFinder& f, CWatch& w, uint16_t probePort)
        : finder(f),
          watch(w),
          port(probePort),
          cpu0(w.ThreadCpu()),
          read0(f.Received()),
          refused0(f.Refused()),
          dropped0(RcvbufErrors()),
          probeDropped0(SocketDrops(probePort)) {}
    double CpuUs() const { return (watch.ThreadCpu() - cpu0) * 1e6; }
    uint64_t Read() const { return finder.Received() - read0; }
    uint64_t Refused() const { return finder.Refused() - refused0; }
    // "dropped (buffer full) N in all, M at the Probe socket"
    std::string Dropped() const {
        return "dropped (buffer full) " + std::to_string(RcvbufErrors() - dropped0) + " in all, " +
               std::to_string(SocketDrops(port) - probeDropped0) + " at the Probe socket";
    }
};

// One round of Probes answered by the whole fleet: devices found.
// Rounds of Probes answered by the whole fleet: the fewest devices found in a round whose
// Probes every device heard (the devices' own socket may lose them in a flood too), and
// the rounds where they missed one.
struct Rounds {
    size_t fewest = SIZE_MAX, missed = 0;
    void Run(CWsdFinder& finder, CWatch& watch, camsim::OnvifResponder& fleet) {
        watch.Reset();
        const uint64_t heard = fleet.Probes();
        finder.ProbeNow();
        const size_t found = watch.WaitFound(fleet.Devices().size(), 900);
        if (fleet.Probes() - heard < std::size(zv::wsd::kProbeTypes))
            ++missed;
        else
            fewest = std::min(fewest, found);
    }
    std::string Text(size_t n) const {
        return "fewest found in a round " +
               (fewest == SIZE_MAX ? std::string("-") : std::to_string(fewest)) + "/" +
               std::to_string(n) +
               " (rounds where the devices missed a Probe: " + std::to_string(missed) + ")";
    }
};

}  // namespace

void BenchJunk(int rounds) {
    LoopbackMulticast();
    const unsigned lo = if_nametoindex("lo");
    // The devices that answer every Probe, and a few that come and go between the rounds
    // (Hello at start, Bye at stop).
    camsim::OnvifResponder fleet(camsim::MakeOnvifDevices(kFloodDevices, 0, "127.0.40.1", 80));
    camsim::OnvifResponder flapping(
        camsim::MakeOnvifDevices(kFlappingDevices, kFloodDevices, "127.0.41.1", 80));
    CWatch watch;
    CWsdFinder finder;
    // The listener joins after the devices' Hellos, which would fill its buffer.
    const bool devicesUp = fleet.Start(lo);
    const int listener = OpenGroupListener("127.0.0.1");
    if (!devicesUp || listener < 0 || finder.Start(L"127.0.0.1", watch.Callback()) != 1) {
        std::printf("junk: cannot start the devices or the finder\n");
        std::exit(1);
    }
    const sockaddr_in prober = NextProber(listener, 2000);
    close(listener);
    if (prober.sin_port == 0) {
        std::printf("junk: the finder's Probe was not heard\n");
        std::exit(1);
    }
    watch.WaitFound(kFloodDevices, 900);
    std::printf(
        "Junk at port 3702 (loopback, camsim's %zu ONVIF devices answering, finder's Probe "
        "port %u):\n",
        kFloodDevices, ntohs(prober.sin_port));

    const uint16_t port = ntohs(prober.sin_port);
    Stretch valid(finder, watch, port);
    Rounds quiet;
    for (int r = 0; r < rounds; ++r) quiet.Run(finder, watch, fleet);
    std::printf(
        "  no junk: %llu datagrams read in %d rounds (ProbeMatches), CPU %.1f us per "
        "datagram read; %s\n",
        static_cast<unsigned long long>(valid.Read()), rounds,
        valid.CpuUs() / std::max<uint64_t>(1, valid.Read()), quiet.Text(kFloodDevices).c_str());

    for (Junk k : kAllJunk) {
        Stretch s(finder, watch, port);
        CJunkFlood flood({k}, kFloodRate, "127.0.0.1", prober);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        flood.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf(
            "  %-20s sent %6llu, read %6llu, refused %6llu, %s; CPU %.1f us per datagram "
            "read\n",
            JunkName(k), static_cast<unsigned long long>(flood.Sent()),
            static_cast<unsigned long long>(s.Read()), static_cast<unsigned long long>(s.Refused()),
            s.Dropped().c_str(), s.CpuUs() / std::max<uint64_t>(1, s.Read()));
    }

    // All kinds at once while the devices keep answering and coming and going.
    Stretch mixed(finder, watch, port);
    const uint64_t hellos0 = watch.Hellos(), byes0 = watch.Byes();
    CJunkFlood flood({std::begin(kAllJunk), std::end(kAllJunk)}, kFloodRate, "127.0.0.1", prober);
    const auto t0 = Clock::now();
    Rounds flooded;
    for (int r = 0; r < rounds; ++r) {
        flooded.Run(finder, watch, fleet);
        if (!flapping.Start(lo)) std::exit(1);
        watch.WaitFound(SIZE_MAX, 200);  // the Hellos arrive meanwhile
        flapping.Stop();
    }
    watch.WaitFound(SIZE_MAX, 200);  // the last Byes
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    flood.Stop();
    const unsigned long long announced = static_cast<unsigned long long>(rounds) * kFlappingDevices;
    std::printf(
        "  mixed flood %llu datagrams in %.1f s (%.0f/s), %d rounds: %s; Hellos heard %llu/%llu, "
        "Byes %llu/%llu; finder read %llu, refused %llu, %s; CPU %.1f us per datagram read, "
        "%.1f %% of a core\n",
        static_cast<unsigned long long>(flood.Sent()), secs, flood.Sent() / secs, rounds,
        flooded.Text(kFloodDevices).c_str(),
        static_cast<unsigned long long>(watch.Hellos() - hellos0), announced,
        static_cast<unsigned long long>(watch.Byes() - byes0), announced,
        static_cast<unsigned long long>(mixed.Read()),
        static_cast<unsigned long long>(mixed.Refused()), mixed.Dropped().c_str(),
        mixed.CpuUs() / std::max<uint64_t>(1, mixed.Read()), mixed.CpuUs() / 1e4 / secs);
    finder.Stop();
    fleet.Stop();
}

}  // namespace bench
