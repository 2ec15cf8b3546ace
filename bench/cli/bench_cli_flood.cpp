// The command line's search session under a flood of cameras that answer once and fall
// silent: every 4 s a wave of new MACs answers (search replies sent to the session's port
// on loopback). The list and the per-MAC map must shrink as the prune drops the silent
// ones, so the resident memory levels off instead of growing with every wave.
//
// --at-prompt 1: the command line waiting for the user at a question or a password
// prompt: the search runs but nothing drains the session's inbox until the end, when one
// pump handles what waited. The inbox must stay bounded, so the memory stays flat too.
//
//   unshare -n sh -c 'ip link set lo up && bench_cli_flood [--per-wave N] [--seconds S]
//                     [--scale K] [--at-prompt 1]'
// --scale K runs K times faster (program time: the 2 s search rhythm, the 4 s waves and the
// prune's 4 s grace all shrink together).
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "base/clock.h"
#include "base/fixed_field.h"
#include "app/search_session.h"

namespace {

constexpr uint64_t kWaveMs = 4000;

long RssKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Camera number n's search reply: a MAC and an address of its own.
void MakeReply(uint32_t n, uint8_t (&out)[SEARCH_RESP_SIZE]) {
    std::memset(out, 0, sizeof out);
    out[0] = DISCOVERY_MAGIC & 0xFF;
    out[1] = DISCOVERY_MAGIC >> 8;
    out[2] = CMD_SEARCH_RESP & 0xFF;
    out[3] = CMD_SEARCH_RESP >> 8;
    CameraParams p{};
    const uint8_t mac[6] = {0x02,
                            0x46,
                            static_cast<uint8_t>(n >> 24),
                            static_cast<uint8_t>(n >> 16),
                            static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n)};
    std::memcpy(p.byMacAddr, mac, 6);
    std::string ip = "10." + std::to_string((n >> 16) & 0xFF) + "." +
                     std::to_string((n >> 8) & 0xFF) + "." + std::to_string(n & 0xFF);
    zv::CopyToField(p.szIP, ip);
    zv::CopyToField(p.szName, "flood");
    p.nHttpPort = 80;
    std::memcpy(out + 4, &p, sizeof p);
}

// Sends the waves: nPerWave new cameras every 4 s (program time), each wave spread over
// its first second so the session's socket keeps up.
void Flood(uint32_t nPerWave, uint64_t nEndMs, std::atomic<uint64_t>& nSent) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(DISCOVERY_PC_PORT);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t reply[SEARCH_RESP_SIZE];
    uint32_t n = 0;
    const uint64_t start = zv::TickCount64();
    for (uint64_t wave = 0; start + wave * kWaveMs < nEndMs; ++wave) {
        while (zv::TickCount64() < start + wave * kWaveMs) zv::Sleep(10);
        for (uint32_t i = 0; i < nPerWave; ++i, ++n) {
            MakeReply(n, reply);
            sendto(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            ++nSent;
            if (i % 100 == 99) zv::Sleep(10);
        }
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t nPerWave = 10000;
    double dSeconds = 60, dScale = 1;
    bool bAtPrompt = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--per-wave") nPerWave = static_cast<uint32_t>(std::atoi(argv[i + 1]));
        if (a == "--seconds") dSeconds = std::atof(argv[i + 1]);
        if (a == "--scale") dScale = std::atof(argv[i + 1]);
        if (a == "--at-prompt") bAtPrompt = std::atoi(argv[i + 1]) != 0;
    }
    zv::SetTimeScale(dScale);
    CSearchSession session;
    if (session.Start(L"127.0.0.1") != SEARCH_STARTED) {
        std::fprintf(stderr, "cannot search on 127.0.0.1 (run inside unshare -n, lo up)\n");
        return 1;
    }
    std::printf(
        "CLI search session%s, %u new MACs every 4 s for %.0f s (program time; time scale "
        "%.0fx, so %.1f s real)\n",
        bAtPrompt ? " waiting at a prompt (inbox not drained)" : "", nPerWave, dSeconds,
        zv::TimeScale(), dSeconds / zv::TimeScale());
    std::printf("%8s %10s %10s %10s %10s %10s %10s\n", "t [s]", "sent", "listed", "per-MAC",
                "inbox", "dropped", "RSS [KiB]");
    const uint64_t start = zv::TickCount64();
    const uint64_t end = start + static_cast<uint64_t>(dSeconds * 1000);
    std::atomic<uint64_t> nSent{0};
    std::thread flood(Flood, nPerWave, end, std::ref(nSent));
    long rssAt8 = -1, rssMaxAfter8 = 0;
    for (uint64_t tick = start + 2000; tick <= end; tick += 2000) {
        const uint64_t now = zv::TickCount64();
        const uint32_t wait = tick > now ? static_cast<uint32_t>(tick - now) : 0;
        if (bAtPrompt)
            zv::Sleep(wait);
        else
            session.Pump(wait);
        const long rss = RssKiB();
        const uint64_t t = (tick - start) / 1000;
        if (t == 8) rssAt8 = rss;
        if (t > 8 && rss > rssMaxAfter8) rssMaxAfter8 = rss;
        std::printf("%8llu %10llu %10d %10zu %10zu %10llu %10ld\n",
                    static_cast<unsigned long long>(t),
                    static_cast<unsigned long long>(nSent.load()), session.List().Count(),
                    session.LatestCount(), session.Pending(),
                    static_cast<unsigned long long>(session.InboxDropped()), rss);
        std::fflush(stdout);
    }
    flood.join();
    if (bAtPrompt) {
        // The user answers: one pump handles what waited.
        const uint64_t t0 = zv::TickCount64();
        const size_t waited = session.Pending();
        while (session.Pending() != 0) session.Pump(50);
        std::printf("answered: %zu waiting messages handled in %llu ms (program time)\n",
                    waited, static_cast<unsigned long long>(zv::TickCount64() - t0));
    }
    session.Stop();
    std::printf(
        "RSS at 8 s: %ld KiB; highest after 8 s: %ld KiB (growth %+ld KiB over %llu "
        "waves)\n",
        rssAt8, rssMaxAfter8, rssMaxAfter8 - rssAt8,
        static_cast<unsigned long long>(dSeconds * 1000 / kWaveMs));
    return 0;
}
