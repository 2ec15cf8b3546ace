// What the benchmarks that run on the simulated segment share: bringing it up with its
// script, moving this thread between its network namespaces, and counting the cameras
// the discovery engine reports.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "discovery/search_engine.h"

namespace bench {

// Brings the segment's network up in dir with the script (tests/segment/segment.sh).
inline bool UpSegmentNet(const std::string& script, const std::string& dir) {
    return std::system(("'" + script + "' up '" + dir + "' >/dev/null").c_str()) == 0;
}

// What the script wrote to dir/segment.env (SEG_PC, SEG_CAMS, SEG_PC_IP, SEG_HOST_...).
inline std::map<std::string, std::string> ReadSegmentEnv(const std::string& dir) {
    std::map<std::string, std::string> kv;
    std::ifstream env(dir + "/segment.env");
    for (std::string line; std::getline(env, line);)
        if (size_t eq = line.find('='); eq != std::string::npos)
            kv[line.substr(0, eq)] = line.substr(eq + 1);
    return kv;
}

// The network namespace the process started in; the benchmark returns there at the end.
inline int OpenHomeNetns() { return open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC); }

// Moves the calling thread into the named namespace of the segment (empty: back into
// homeFd's); a benchmark cannot go on without it, so a failure ends the process.
inline void EnterNetns(const std::string& name, int homeFd) {
    int fd = name.empty() ? dup(homeFd) : open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        std::printf("cannot enter namespace %s\n", name.empty() ? "(home)" : name.c_str());
        std::exit(1);
    }
    close(fd);
}

// The cameras the engine reported found, and when the last of them was.
struct FoundCounter {
    std::atomic<size_t> n{0};
    std::atomic<int64_t> lastNs{0};  // steady clock
    static void Callback(int32_t ev, void*, void* user) {
        if (ev != SEARCH_EVENT_FOUND) return;
        auto* c = static_cast<FoundCounter*>(user);
        c->lastNs = std::chrono::steady_clock::now().time_since_epoch().count();
        ++c->n;
    }
};

// Waits until count reaches n or nothing came for 500 ms; how many are missing.
inline size_t AwaitCount(const std::atomic<size_t>& count, size_t n) {
    using Clock = std::chrono::steady_clock;
    auto quietSince = Clock::now();
    size_t seen = 0;
    while (count < n && Clock::now() - quietSince < std::chrono::milliseconds(500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (count != seen) seen = count, quietSince = Clock::now();
    }
    return n - std::min(n, count.load());
}

}  // namespace bench
