// Fleet jobs of zarvon-cli against simulated cameras in this process:
//  1. online upgrade of N cameras (default 100) with --parallel 1 and --parallel 32, the
//     restart wait as the job specifies it (45 s, then status polling), every wait of
//     both sides run S times faster (default 50) through the shared time scale;
//  2. onekey --all on M cameras (default 50) that all sit at one factory address.
// Run as root inside a network namespace:
//   unshare -n sh -c 'ip link set lo up; bench_fleet [N] [S] [M]'
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "web/catalogue_server.h"
#include "web/web_servers.h"

namespace {

std::string MacOf(const camsim::SimCamera& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", c.mac[0], c.mac[1], c.mac[2],
                  c.mac[3], c.mac[4], c.mac[5]);
    return buf;
}

// Runs a shell command line, returns its standard output and the seconds it took.
std::string Run(const std::string& cmd, double& seconds, int& exitCode) {
    auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = p ? pclose(p) : -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

void UpgradeBench(size_t n, double scale) {
    zv::SetTimeScale(scale);
    camsim::Fleet fleet;
    std::string macs;
    for (camsim::SimCamera c : camsim::MakeFleet(n, "123456")) {
        c.restartMs = 40000;  // back before the job's 45 s wait is over
        macs += " " + MacOf(c);
        fleet.Add(c);
    }
    camsim::DiscoveryResponder responder(fleet);
    camsim::WebServers web(fleet);
    camsim::CatalogueServer catalogue("127.0.9.1", 808);
    catalogue.AddFleet(fleet);
    if (!responder.Start() || !web.Start() || !catalogue.Start()) {
        std::printf("cannot start the simulated fleet\n");
        return;
    }
    char hosts[] = "/tmp/zarvon-bench-hosts-XXXXXX";
    close(mkstemp(hosts));
    std::ofstream(hosts) << "127.0.0.1 localhost\n127.0.9.1 " << CATALOGUE_HOST << "\n";

    std::printf("online upgrade of %zu cameras, every wait %g times faster\n", n, scale);
    double secs[2] = {0, 0};
    const int parallel[2] = {1, 32};
    for (int k = 0; k < 2; ++k) {
        // Each run starts from the versions the catalogue offers an upgrade for.
        fleet.With([](std::vector<camsim::SimCamera>& cams) {
            for (camsim::SimCamera& c : cams)
                c.version = c.version.substr(0, c.version.rfind('.')) + ".1";
        });
        int rc = 0;
        std::string cmd =
            "unshare -m sh -c \"mount --bind " + std::string(hosts) +
            " /etc/hosts && LC_ALL=C ZARVON_PASSWORD=123456 exec " ZARVON_CLI " upgrade" + macs +
            " --online --yes --bind 127.0.0.1 --parallel " + std::to_string(parallel[k]) +
            " --time-scale " + std::to_string(scale) + "\" 2>/dev/null";
        std::string out = Run(cmd, secs[k], rc);
        size_t done = 0;
        for (const std::string& l : Lines(out))
            if (l.size() > 18 && l[17] == ' ' &&
                l.find(" This upgrade is completed") != std::string::npos &&
                l.find(": ") == std::string::npos)
                ++done;
        std::printf("  --parallel %-3d %8.2f s wall, %zu/%zu completed, exit %d\n", parallel[k],
                    secs[k], done, n, rc);
    }
    std::printf("  speed-up %.1fx\n", secs[0] / secs[1]);
    catalogue.Stop();
    web.Stop();
    responder.Stop();
    std::remove(hosts);
    zv::SetTimeScale(1);
}

void OneKeyBench(size_t m) {
    camsim::Fleet fleet;
    for (camsim::SimCamera c : camsim::MakeFleet(m, "123456")) {
        c.ip = "192.168.0.100";
        c.dhcp = 0;
        fleet.Add(c);
    }
    camsim::DiscoveryResponder responder(fleet);
    if (!responder.Start()) {
        std::printf("cannot start the simulated fleet\n");
        return;
    }
    std::printf("onekey --all on %zu cameras at 192.168.0.100 (adapter lo, 127.0.0.1/8)\n", m);
    int rc = 0;
    double secs = 0;
    std::string out = Run("LC_ALL=C ZARVON_PASSWORD=123456 " ZARVON_CLI
                          " onekey --all --yes --bind 127.0.0.1 --seconds 3 2>/dev/null",
                          secs, rc);
    size_t verified = 0;
    for (const std::string& l : Lines(out))
        if (l.size() > 9 && l.compare(l.size() - 9, 9, " verified") == 0) ++verified;
    std::set<std::string> ips;
    fleet.With([&](std::vector<camsim::SimCamera>& cams) {
        for (const camsim::SimCamera& c : cams) ips.insert(c.ip);
    });
    std::printf(
        "  %8.2f s wall (3 s of it the first search), %zu/%zu verified, %zu distinct "
        "addresses, exit %d\n",
        secs, verified, m, ips.size(), rc);
    responder.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    double scale = argc > 2 ? std::atof(argv[2]) : 50;
    size_t m = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 50;
    UpgradeBench(n, scale);
    OneKeyBench(m);
    return 0;
}
