// 1,000 ONVIF devices answering one Probe beside 1,000 of our cameras answering one search:
// every device found, and our cameras' time with and without the finder in the same run.
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "bench_watch.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "discovery/search_engine.h"
#include "onvif_device.h"
#include "onvif_responder.h"

namespace bench {
namespace {

// Where everything runs: one namespace on loopback, or the segment's namespaces.
struct Place {
    std::string name = "loopback";
    std::string pcNs, camsNs, onvifNs;  // empty: the namespace we started in
    std::string pcIp = "127.0.0.1", onvifIfName = "lo";
    std::string onvifBase = "127.0.30.1", camPrefix;  // camPrefix empty: camsim's own
    std::string script, dir;
    int homeFd = -1;
};

void Enter(const Place& p, const std::string& ns) {
    int fd = ns.empty() ? dup(p.homeFd) : open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        std::printf("cannot enter namespace %s\n", ns.c_str());
        std::exit(1);
    }
    close(fd);
}

// The segment (network only) with one more host for the ONVIF devices, whose addresses go
// on its interface.
bool UpSegment(Place& p, const std::vector<camsim::OnvifDevice>& devices) {
    const std::string q = "'" + p.script + "' ";
    if (std::system((q + "up '" + p.dir + "' >/dev/null").c_str()) != 0 ||
        std::system((q + "add-host '" + p.dir + "' onvif 10.0.0.60 >/dev/null").c_str()) != 0)
        return false;
    std::ifstream env(p.dir + "/segment.env");
    std::map<std::string, std::string> kv;
    for (std::string line; std::getline(env, line);)
        if (size_t eq = line.find('='); eq != std::string::npos)
            kv[line.substr(0, eq)] = line.substr(eq + 1);
    p.name = "segment";
    p.pcNs = kv["SEG_PC"];
    p.camsNs = kv["SEG_CAMS"];
    p.onvifNs = kv["SEG_HOST_onvif"];
    p.pcIp = kv["SEG_PC_IP"];
    p.onvifIfName = "eth0";
    p.camPrefix = "172.16.";
    const std::string batch = p.dir + "/onvif.batch";
    {
        std::ofstream b(batch);
        for (const camsim::OnvifDevice& d : devices)
            b << "address add " << d.ip << "/32 dev eth0\n";
    }
    return !p.pcNs.empty() && !p.onvifNs.empty() &&
           std::system(("ip -n '" + p.onvifNs + "' -batch '" + batch + "'").c_str()) == 0;
}

struct Counter {
    std::atomic<size_t> n{0};
    std::atomic<int64_t> lastNs{0};
    static void Callback(int32_t ev, void*, void* user) {
        if (ev != SEARCH_EVENT_FOUND) return;
        auto* c = static_cast<Counter*>(user);
        c->lastNs = Clock::now().time_since_epoch().count();
        ++c->n;
    }
};

// Waits for n replies, or until none came for 500 ms; how many are missing.
size_t AwaitCameras(const Counter& c, size_t n) {
    auto quietSince = Clock::now();
    size_t seen = 0;
    while (c.n < n && Clock::now() - quietSince < std::chrono::milliseconds(500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (c.n != seen) seen = c.n, quietSince = Clock::now();
    }
    return n - std::min(n, c.n.load());
}

struct Figures {
    std::vector<double> camsMs, onvifMs, finderCpuMs;
    size_t camsLost = 0, onvifFewest = SIZE_MAX, onvifAllRounds = 0;
};

void Round(const Place& p, COstrel& engine, Counter& counter, bool withFinder, size_t nOnvif,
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
    f.camsLost += AwaitCameras(counter, nCams);
    f.camsMs.push_back((counter.lastNs - t0.time_since_epoch().count()) / 1e6);
    if (withFinder) {
        const size_t found = watch.WaitFound(nOnvif, 1000);
        f.onvifFewest = std::min(f.onvifFewest, found);
        f.onvifAllRounds += found == nOnvif;
        f.onvifMs.push_back(
            std::chrono::duration<double, std::milli>(watch.LastFound() - t0).count());
        f.finderCpuMs.push_back(watch.ThreadCpu() * 1e3);
        finder.Stop();
    }
    // The devices' late answers (up to 500 ms) die out before the next round.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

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
        list[i].replyDelayMs = static_cast<int>(i * spreadMs / nCams);
        if (!p.camPrefix.empty())
            list[i].ip = p.camPrefix + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        cams.Add(std::move(list[i]));
    }
    camsim::DiscoveryResponder responder(cams);
    camsim::OnvifResponder onvif(std::move(devices));
    Enter(p, p.camsNs);
    const bool camsUp = responder.Start();
    Enter(p, p.onvifNs);
    const bool onvifUp = onvif.Start(if_nametoindex(p.onvifIfName.c_str()));
    Enter(p, p.pcNs);
    if (!camsUp || !onvifUp) {
        std::printf("cannot start the cameras (port 8600) or the ONVIF devices (port 3702)\n");
        std::exit(1);
    }
    COstrel engine;
    Counter counter;
    engine.SetBindIPAddr(std::wstring(p.pcIp.begin(), p.pcIp.end()));
    engine.OpenListenThread(Counter::Callback, &counter);
    Figures alone, with;
    for (int r = 0; r < rounds; ++r) {
        Round(p, engine, counter, false, nOnvif, nCams, alone);
        Round(p, engine, counter, true, nOnvif, nCams, with);
    }
    engine.CloseListenThread();
    responder.Stop();
    onvif.Stop();
    Enter(p, "");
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
    p.homeFd = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    LoopbackMulticast();
    if (segmentScript.empty())
        return Run(p, camsim::MakeOnvifDevices(nOnvif, 0, p.onvifBase, 80), nCams, spreadMs,
                   rounds);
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
    std::system(("'" + p.script + "' down '" + p.dir + "'; rm -rf '" + p.dir + "'").c_str());
}

}  // namespace bench
