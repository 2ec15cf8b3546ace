// bench_discovery: figures of the discovery engine. Run it inside a private network
// namespace:  unshare -n sh -c 'ip link set lo up; bench_discovery [--segment SCRIPT]'
//
// 1. N simulated cameras answer one search by broadcast, their replies spread over 10 ms:
//    the time until the last reply reached the callback, and how many were lost. On
//    loopback, and with --segment (the path of tests/segment/segment.sh) also on the
//    simulated segment: the engine in the PC's namespace bound to its adapter, the
//    cameras (outside the PC's subnet) in the fleet's namespace behind the bridge.
//    Beside the engine, in the same run, a plain receiver (one socket, poll, recvmmsg,
//    nothing else) answers the same searches: its time to the last reply is the limit the
//    engine is held against (ratio), and the CPU time per search of each receiving
//    thread is printed beside it.
// 2. CPU use of the process over a stretch of searching with no camera answering: the
//    real scheduler and listener, then a copy of the 300 us sliced wait for comparison.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/message.h"
#include "common/bench_segment.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "discovery/adapter_link.h"
#include "discovery/datagrams.h"
#include "discovery/search_engine.h"
#include "discovery/search_scheduler.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The simulated segment: its namespaces and the PC's address, from segment.env.
struct Segment {
    std::string pcNs, camsNs;
    std::wstring pcIp;
    int homeFd = -1;  // the namespace we started in
};

void GoHome(const Segment* seg) {
    if (seg) EnterNetns("", seg->homeFd);
}

// Builds the segment (network only) with the script; the namespaces of its PC and fleet.
bool UpSegment(const std::string& script, const std::string& dir, Segment& seg) {
    if (!UpSegmentNet(script, dir)) return false;
    std::map<std::string, std::string> kv = ReadSegmentEnv(dir);
    seg.pcNs = kv["SEG_PC"];
    seg.camsNs = kv["SEG_CAMS"];
    seg.pcIp = std::wstring(kv["SEG_PC_IP"].begin(), kv["SEG_PC_IP"].end());
    seg.homeFd = OpenHomeNetns();
    return !seg.pcNs.empty() && seg.homeFd >= 0;
}

double ThreadCpuSeconds(pthread_t t) {
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(t, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct RoundFigures {
    std::vector<double> lastMs;  // time to the last reply, per search
    size_t lostTotal = 0, lostMax = 0;
    double cpuPerSearchMs = 0;  // of the receiving thread
    double wakesPerSearch = 0;  // the receiving thread's waits that ended
};

// Waits for n replies counted in `count`, or until nothing came for 500 ms.
void AwaitReplies(const std::atomic<size_t>& count, size_t n, RoundFigures& f) {
    size_t lost = AwaitCount(count, n);
    f.lostTotal += lost;
    f.lostMax = std::max(f.lostMax, lost);
}

// The plain receiver: the engine's socket set-up and send, then one poll and recvmmsg
// for whatever is queued, counting search replies; nothing per datagram but the count.
RoundFigures PlainReceiver(size_t n, int rounds, int rcvbuf, const std::wstring& ip) {
    in_addr addr{};
    inet_pton(AF_INET, std::string(ip.begin(), ip.end()).c_str(), &addr);
    AdapterLink link;
    FindAdapterLink(addr, link);
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &rcvbuf, sizeof rcvbuf);
    if (BindAdapterSocket(s, link, DISCOVERY_PC_PORT) != 0) {
        std::printf("plain receiver: cannot bind\n");
        std::exit(1);
    }
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    dest.sin_port = htons(DISCOVERY_CAMERA_PORT);
    std::atomic<size_t> count{0};
    std::atomic<int64_t> lastNs{0};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> wakes{0};
    std::thread rx([&] {
        constexpr int kMax = 64;
        static uint8_t bufs[kMax][DISCOVERY_RECV_BUFFER];
        mmsghdr msgs[kMax];
        iovec iov[kMax];
        while (!stop) {
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ++wakes;
            for (int i = 0; i < kMax; ++i) {
                iov[i] = {bufs[i], DISCOVERY_RECV_BUFFER};
                msgs[i] = mmsghdr{};
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
            }
            int got = recvmmsg(s, msgs, kMax, MSG_DONTWAIT, nullptr);
            for (int i = 0; i < got; ++i)
                if (msgs[i].msg_len >= 4 && bufs[i][2] == 0x01 && bufs[i][3] == 0x08) {
                    lastNs = Clock::now().time_since_epoch().count();
                    ++count;
                }
        }
    });
    RoundFigures f;
    double cpu0 = ThreadCpuSeconds(rx.native_handle());
    for (int r = 0; r < rounds; ++r) {
        count = 0;
        auto t0 = Clock::now();
        uint8_t req[SEARCH_REQ_SIZE];
        if (SendOnAdapter(s, link, req, BuildSearchRequest(req), dest) < 0) {
            std::printf("plain receiver: send failed\n");
            std::exit(1);
        }
        AwaitReplies(count, n, f);
        f.lastMs.push_back((lastNs - t0.time_since_epoch().count()) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    f.cpuPerSearchMs = (ThreadCpuSeconds(rx.native_handle()) - cpu0) * 1e3 / rounds;
    f.wakesPerSearch = static_cast<double>(wakes) / rounds;
    stop = true;
    rx.join();
    close(s);
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// seg null: everything on loopback. Else the cameras answer from 172.16.x.y (outside the
// PC's subnet, so by broadcast is the only way back) in the fleet's namespace.
void BenchReplies(size_t n, int rounds, int rcvbuf, const Segment* seg) {
    camsim::Fleet fleet;
    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(n);
    for (size_t i = 0; i < cams.size(); ++i) {
        cams[i].replyDelayMs = static_cast<int>(i * 10 / n);  // all within 10 ms
        if (seg)
            cams[i].ip = "172.16." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        fleet.Add(std::move(cams[i]));
    }
    camsim::DiscoveryResponder responder(fleet);
    // Sockets stay in the namespace they were made in, whichever thread uses them.
    if (seg) EnterNetns(seg->camsNs, seg->homeFd);
    if (!responder.Start()) {
        std::printf("cannot bind port 8600\n");
        std::exit(1);
    }
    if (seg) EnterNetns(seg->pcNs, seg->homeFd);
    COstrel engine;
    FoundCounter counter;
    engine.m_nRecvBufferBytes = rcvbuf;
    engine.SetBindIPAddr(seg ? seg->pcIp : L"127.0.0.1");
    engine.OpenListenThread(FoundCounter::Callback, &counter);

    RoundFigures f;
    double cpu0 = ThreadCpuSeconds(engine.m_hThread.native_handle());
    uint64_t turns0 = engine.m_nListenTurns;
    for (int r = 0; r < rounds; ++r) {
        counter.n = 0;
        auto t0 = Clock::now();
        if (engine.SearchOnce() != 0) {
            std::printf("search failed\n");
            std::exit(1);
        }
        AwaitReplies(counter.n, n, f);
        f.lastMs.push_back((counter.lastNs - t0.time_since_epoch().count()) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    f.cpuPerSearchMs = (ThreadCpuSeconds(engine.m_hThread.native_handle()) - cpu0) * 1e3 / rounds;
    f.wakesPerSearch = static_cast<double>(engine.m_nListenTurns - turns0) / rounds;
    engine.CloseListenThread();
    RoundFigures plain = PlainReceiver(n, rounds, rcvbuf, seg ? seg->pcIp : L"127.0.0.1");
    responder.Stop();
    GoHome(seg);
    std::sort(f.lastMs.begin(), f.lastMs.end());
    std::printf(
        "%-8s %6zu cameras, %2d MiB: last reply after median %7.2f ms (min %7.2f, max %7.2f) "
        "over %d searches; lost %zu in all, at most %zu in one search; responder send errors "
        "%llu\n",
        seg ? "segment" : "loopback", n, rcvbuf >> 20, f.lastMs[f.lastMs.size() / 2],
        f.lastMs.front(), f.lastMs.back(), rounds, f.lostTotal, f.lostMax,
        static_cast<unsigned long long>(responder.SendErrors()));
    std::printf(
        "         plain recvmmsg receiver: median %7.2f ms, lost %zu; engine/plain %.2f; "
        "CPU per search: engine listener %.3f ms, plain %.3f ms (%.2f); waits per search: "
        "engine %.0f, plain %.0f\n",
        Median(plain.lastMs), plain.lostTotal, f.lastMs[f.lastMs.size() / 2] / Median(plain.lastMs),
        f.cpuPerSearchMs, plain.cpuPerSearchMs,
        plain.cpuPerSearchMs > 0 ? f.cpuPerSearchMs / plain.cpuPerSearchMs : 0.0,
        f.wakesPerSearch, plain.wakesPerSearch);
}

struct NullSink : zv::IMessageSink {
    bool PostMessage(uint32_t, zv::WPARAM, zv::LPARAM) override { return true; }
};

// The listener as first laid out: select() on the socket in 300 us slices. Kept here
// only to show what the blocking wait saves.
void SlicedListener(COstrel* e, std::atomic<bool>* stop) {
    timeval tv{0, 300};
    while (!*stop) {
        if (e->m_bSockInit == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        zv::socket_t s = e->m_fdRead;
        if (s == zv::kNoSocket) continue;
        fd_set work;
        FD_ZERO(&work);
        FD_SET(s, &work);
        timeval t = tv;
        int r = select(s + 1, &work, nullptr, nullptr, &t);
        if (r <= 0 || !FD_ISSET(s, &work)) continue;
        int pending = 0;
        ioctl(s, FIONREAD, &pending);
        if (pending != 0) {
            uint8_t buf[DISCOVERY_RECV_BUFFER] = {};
            ssize_t n = recv(s, buf, sizeof buf, MSG_DONTWAIT);
            if (n >= 0) HandleReplyDatagram(buf, static_cast<size_t>(n), nullptr, nullptr);
        }
    }
}

double IdleCpu(bool sliced, double seconds) {
    COstrel engine;
    CUpdateThread sched;
    NullSink sink;
    std::atomic<bool> stop{false};
    std::thread slicer;
    engine.SetBindIPAddr(L"127.0.0.1");
    if (sliced)
        slicer = std::thread(SlicedListener, &engine, &stop);
    else
        engine.OpenListenThread(nullptr, nullptr);
    double c0 = CpuSeconds();
    auto t0 = Clock::now();
    sched.Start(&sink, &engine);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    sched.ReleaseUpdateThread();
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = CpuSeconds() - c0;
    stop = true;
    if (sliced) {
        slicer.join();
        engine.uninitsocket();
    }
    engine.CloseListenThread();
    return 100.0 * cpu / wall;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int rounds = 20;
    std::vector<size_t> sizes = {1, 100, 1000, 10000};
    std::vector<int> buffers = {COstrel::kRecvBufferBytes};
    bool compare = true;
    std::string segmentScript;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--count" && i + 1 < argc)
            sizes = {static_cast<size_t>(std::atol(argv[++i]))};
        else if (a == "--rcvbuf-mib" && i + 1 < argc)
            buffers = {std::atoi(argv[++i]) << 20}, compare = false;
        else if (a == "--segment" && i + 1 < argc)
            segmentScript = argv[++i];
        else {
            std::printf(
                "usage: bench_discovery [--count N] [--rcvbuf-mib M] [--rounds R] [--seconds S] "
                "[--segment tests/segment/segment.sh]\n");
            return 2;
        }
    }
    Segment seg;
    char dir[] = "/tmp/zvbench.XXXXXX";
    if (!segmentScript.empty() && (!mkdtemp(dir) || !UpSegment(segmentScript, dir, seg))) {
        std::printf("cannot build the segment (root, inside unshare -n)\n");
        return 1;
    }
    std::printf("Replies to one search, cameras answering within 10 ms (engine default %d MiB):\n",
                COstrel::kRecvBufferBytes >> 20);
    for (int b : buffers)
        for (size_t n : sizes) {
            BenchReplies(n, rounds, b, nullptr);
            if (!segmentScript.empty()) BenchReplies(n, rounds, b, &seg);
        }
    // For comparison: the largest fleet with twice the buffer.
    if (compare && sizes.back() >= 10000)
        BenchReplies(sizes.back(), rounds, 2 * COstrel::kRecvBufferBytes, nullptr);
    if (!segmentScript.empty()) {
        std::system(("'" + segmentScript + "' down '" + dir + "'; rm -rf '" + dir + "'").c_str());
    }
    if (seconds <= 0) return 0;
    std::printf("CPU of the process while searching every 2 s with no camera, %.0f s each:\n",
                seconds);
    std::printf("  blocking wait (scheduler + listener): %6.3f %% of a core\n",
                IdleCpu(false, seconds));
    std::printf("  300 us sliced wait (same scheduler):  %6.3f %% of a core\n",
                IdleCpu(true, seconds));
    return 0;
}
