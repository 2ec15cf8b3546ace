// 1,000 ONVIF devices answering one Probe beside 1,000 of our cameras answering one search:
// every device found, and our cameras' time with and without the finder in the same run.
#include <net/if.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "bench_watch.h"
#include "common/bench_segment.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "discovery/search_engine.h"
#include "onvif_device.h"
#include "onvif_responder.h"

namespace bench {
namespace {

// Where everything runs: one namespace on loopback, or the segment's namespaces.
struct Place {
    // The defaults describe the loopback run. UpSegment overwrites them for the segment run.
    std::string name = "loopback";
    std::string pcNs, camsNs, onvifNs;  // empty: the namespace we started in
    std::string pcIp = "127.0.0.1", onvifIfName = "lo";
    std::string onvifBase = "127.0.30.1", camPrefix;  // camPrefix empty: camsim's own
    std::string script, dir;
    // Set from OpenHomeNetns. EnterNetns uses it to return to the starting namespace.
    int homeFd = -1;
};

// The segment (network only) with one more host for the ONVIF devices, whose addresses go
// on its interface.
bool UpSegment(Place& p, const std::vector<camsim::OnvifDevice>& devices) {
    const std::string addHost = "'" + p.script + "' add-host '" + p.dir + "' onvif 10.0.0.60";
    // The network comes up first, then the host. If either fails, this returns before the env is
    // read.
    if (!UpSegmentNet(p.script, p.dir) || std::system((addHost + " >/dev/null").c_str()) != 0)
        return false;
    // operator[] gives an empty string for a missing key, which the check at the end rejects.
    std::map<std::string, std::string> kv = ReadSegmentEnv(p.dir);
    p.name = "segment";
    p.pcNs = kv["SEG_PC"];
    p.camsNs = kv["SEG_CAMS"];
    p.onvifNs = kv["SEG_HOST_onvif"];
    p.pcIp = kv["SEG_PC_IP"];
    p.onvifIfName = "eth0";
    // Run builds each camera's address from this prefix.
    p.camPrefix = "172.16.";
    const std::string batch = p.dir + "/onvif.batch";
    {
        // The inner scope closes the stream, so the file is flushed before ip reads it.
        std::ofstream b(batch);
        for (const camsim::OnvifDevice& d : devices)
            b << "address add " << d.ip << "/32 dev eth0\n";
    }
    // Short-circuiting skips ip when either namespace name is missing.
    return !p.pcNs.empty() && !p.onvifNs.empty() &&
           std::system(("ip -n '" + p.onvifNs + "' -batch '" + batch + "'").c_str()) == 0;
}

// Each vector gets one entry per round. onvifFewest starts at SIZE_MAX, so the first round's count
// replaces it.
struct Figures {
    std::vector<double> camsMs, onvifMs, finderCpuMs;
    size_t camsLost = 0, onvifFewest = SIZE_MAX, onvifAllRounds = 0;
};

// Each round makes a fresh watch and finder and resets counter. t0 is taken before the finder
// starts, so both streams are timed from the same moment.
void Round(const Place& p, COstrel& engine, FoundCounter& counter, bool withFinder, size_t nOnvif,
           size_t nCams, Figures& f) {
    CWatch watch;
    CWsdFinder finder;
    counter.n = 0;
    const auto t0 = Clock::now();
    if (withFinder &&
        finder.Start(std::wstring(p.pcIp.begin(), p.pcIp.end()), watch.Callback()) != 1) {
        std::printf("the finder did not start\n");
        std::exit(1);
    }
    if (engine.SearchOnce() != 0) {
        std::printf("search failed\n");
        std::exit(1);
    }
    // AwaitCount returns how many cameras never answered. These add up across rounds.
    f.camsLost += AwaitCount(counter.n, nCams);
    // The difference is in nanoseconds, so 12,500,000 gives 12.5 ms.
    f.camsMs.push_back((counter.lastNs - t0.time_since_epoch().count()) / 1e6);
    if (withFinder) {
        // Waits up to 1000 ms for all nOnvif devices.
        const size_t found = watch.WaitFound(nOnvif, 1000);
        f.onvifFewest = std::min(f.onvifFewest, found);
        // The bool adds 1 only when every device was found.
        f.onvifAllRounds += found == nOnvif;
        f.onvifMs.push_back(
            std::chrono::duration<double, std::milli>(watch.LastFound() - t0).count());
        // ThreadCpu gives seconds. This records milliseconds.
        f.finderCpuMs.push_back(watch.ThreadCpu() * 1e3);
        finder.Stop();
    }
    // The devices' late answers (up to 500 ms) die out before the next round.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

// Sorts a copy, so front and back are min and max. v must not be empty, which rounds >= 1 ensures.
void Print(const char* what, const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::printf("%s median %7.2f ms (min %7.2f, max %7.2f)", what, Median(s), s.front(), s.back());
}

void Run(const Place& p, std::vector<camsim::OnvifDevice> devices, size_t nCams, int spreadMs,
         int rounds) {
    const size_t nOnvif = devices.size();
    camsim::Fleet cams;
    std::vector<camsim::SimCamera> list = camsim::MakeFleet(nCams);
    for (size_t i = 0; i < list.size(); ++i) {
        // Spreads the delays evenly with integer division. With spreadMs 500 and nCams 1000,
        // camera i waits i/2 ms, so camera 999 waits 499 ms. With spreadMs 10 the delays run from
        // 0 to 9 ms.
        list[i].replyDelayMs = static_cast<int>(i * spreadMs / nCams);
        if (!p.camPrefix.empty())
            list[i].ip = p.camPrefix + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        cams.Add(std::move(list[i]));
    }
    camsim::DiscoveryResponder responder(cams);
    camsim::OnvifResponder onvif(std::move(devices));
    // Each responder starts inside its own namespace, so its sockets live there. Then the thread
    // moves to the PC's namespace for the engine.
    EnterNetns(p.camsNs, p.homeFd);
    const bool camsUp = responder.Start();
    EnterNetns(p.onvifNs, p.homeFd);
    // The interface index is looked up inside the ONVIF namespace, where it names that host's
    // eth0.
    const bool onvifUp = onvif.Start(if_nametoindex(p.onvifIfName.c_str()));
    EnterNetns(p.pcNs, p.homeFd);
    if (!camsUp || !onvifUp) {
        std::printf("cannot start the cameras (port 8600) or the ONVIF devices (port 3702)\n");
        std::exit(1);
    }
    COstrel engine;
    FoundCounter counter;
    engine.SetBindIPAddr(std::wstring(p.pcIp.begin(), p.pcIp.end()));
    engine.OpenListenThread(FoundCounter::Callback, &counter);
    Figures alone, with;
    // Rounds alternate so that both figures share the same conditions over time.
    for (int r = 0; r < rounds; ++r) {
        Round(p, engine, counter, false, nOnvif, nCams, alone);
        Round(p, engine, counter, true, nOnvif, nCams, with);
    }
    engine.CloseListenThread();
    responder.Stop();
    onvif.Stop();
    EnterNetns("", p.homeFd);
    std::printf(
        "%-8s %zu of our cameras (answering within %d ms) and %zu ONVIF devices "
        "(within 500 ms), %d rounds each:\n",
        p.name.c_str(), nCams, spreadMs, nOnvif, rounds);
    Print("  our cameras alone:                last listed after", alone.camsMs);
    std::printf(", lost %zu in all\n", alone.camsLost);
    Print("  our cameras, finder started too:  last listed after", with.camsMs);
    std::printf(", lost %zu in all; with/alone %.2f\n", with.camsLost,
                Median(with.camsMs) / std::max(1e-9, Median(alone.camsMs)));
    Print("  ONVIF devices:                    last found after", with.onvifMs);
    std::printf("; fewest found in a round %zu/%zu, all found in %zu/%d rounds\n", with.onvifFewest,
                nOnvif, with.onvifAllRounds, rounds);
    std::printf(
        "  ProbeMatches sent by the devices %llu; finder thread CPU per round median "
        "%.2f ms\n",
        static_cast<unsigned long long>(onvif.MatchesSent()), Median(with.finderCpuMs));
}

}  // namespace

void BenchFleet(size_t nOnvif, size_t nCams, int spreadMs, int rounds,
                const std::string& segmentScript) {
    Place p;
    p.homeFd = OpenHomeNetns();
    // Turns on the loopback multicast that the loopback run needs.
    LoopbackMulticast();
    if (segmentScript.empty())
        return Run(p, camsim::MakeOnvifDevices(nOnvif, 0, p.onvifBase, 80), nCams, spreadMs,
                   rounds);
    // mkdtemp rewrites the XXXXXX in this array in place.
    char dir[] = "/tmp/zvwsdbench.XXXXXX";
    p.script = segmentScript;
    if (!mkdtemp(dir)) std::exit(1);
    p.dir = dir;
    // Outside the PC's subnet, as a site's cameras often are; each on the host's interface.
    p.onvifBase = "172.21.0.1";
    std::vector<camsim::OnvifDevice> devices = camsim::MakeOnvifDevices(nOnvif, 0, p.onvifBase, 80);
    if (!UpSegment(p, devices)) {
        std::printf("cannot build the segment (root, inside unshare -n)\n");
        std::exit(1);
    }
    Run(p, std::move(devices), nCams, spreadMs, rounds);
    // Tears the segment down and removes its directory.
    std::system(("'" + p.script + "' down '" + p.dir + "'; rm -rf '" + p.dir + "'").c_str());
}

}  // namespace bench
