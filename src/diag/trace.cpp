#include "diag/trace.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zv {
namespace {

constexpr std::chrono::milliseconds kLookAgain{1000};

enum Viewer { kNone, kPrimary, kSecondary };

// The one socket of the process and the viewer it is connected to. Lines come from many
// threads; every call under the lock is non-blocking, so the lock is held only briefly.
struct Channel {
    std::mutex mu;
    std::string strDir = DefaultTraceDirectory();
    int fd = -1;
    Viewer viewer = kNone;
    bool bLooked = false;
    std::chrono::steady_clock::time_point lastLook;
};

Channel& TheChannel() {
    static Channel* c = new Channel;  // lives until exit: threads may trace to the end
    return *c;
}

bool Connect(int fd, const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

void Disconnect(Channel& c) {
    sockaddr unspec{};
    unspec.sa_family = AF_UNSPEC;
    connect(c.fd, &unspec, sizeof unspec);
    c.viewer = kNone;
}

// Looks for a better viewer than the current one; at most once a second.
void LookForViewer(Channel& c) {
    auto now = std::chrono::steady_clock::now();
    if (c.viewer == kPrimary || (c.bLooked && now - c.lastLook < kLookAgain)) return;
    c.bLooked = true;
    c.lastLook = now;
    if (c.fd < 0) c.fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (c.fd < 0 || !IsPrivateTraceDirectory(c.strDir)) {
        if (c.viewer != kNone) Disconnect(c);
        return;
    }
    if (Connect(c.fd, c.strDir + "/" + TRACE_VIEWER_PRIMARY))
        c.viewer = kPrimary;
    else if (c.viewer == kNone && Connect(c.fd, c.strDir + "/" + TRACE_VIEWER_SECONDARY))
        c.viewer = kSecondary;
}

void PutLE32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

std::string DefaultTraceDirectory() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (run != nullptr && run[0] == '/') return std::string(run) + "/zarvon-trace";
    char buf[1024];
    passwd pw{};
    passwd* found = nullptr;
    const uid_t uid = geteuid();
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr)
        return std::string("/tmp/zarvon-trace-") + found->pw_name;
    return "/tmp/zarvon-trace-" + std::to_string(uid);
}

bool IsPrivateTraceDirectory(const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool MakePrivateTraceDirectory(const std::string& dir) {
    // An existing folder is used only as it is: never loosened, never taken over.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateTraceDirectory(dir);
}

void SetTraceDirectory(const std::string& dir) {
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lk(c.mu);
    c.strDir = dir;
    if (c.viewer != kNone) Disconnect(c);
    c.bLooked = false;
}

std::string TraceDirectory() {
    Channel& c = TheChannel();
    std::lock_guard<std::mutex> lk(c.mu);
    return c.strDir;
}

std::string TraceSocketPath(const char* viewerName) { return TraceDirectory() + "/" + viewerName; }

}  // namespace zv

void TraceOut(const char* format, ...) {
    char text[TRACE_MAX_TEXT + 1] = {};
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0) return;
    size_t len = static_cast<size_t>(n) < TRACE_MAX_TEXT ? static_cast<size_t>(n) : TRACE_MAX_TEXT;

    unsigned char packet[8 + TRACE_MAX_TEXT];
    zv::PutLE32(packet, TRACE_COPYDATA_TAG);
    zv::PutLE32(packet + 4, static_cast<uint32_t>(len));
    std::memcpy(packet + 8, text, len);

    zv::Channel& c = zv::TheChannel();
    std::lock_guard<std::mutex> lk(c.mu);
    zv::LookForViewer(c);
    if (c.viewer == zv::kNone) return;
    if (send(c.fd, packet, 8 + len, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return;
    // A full viewer drops the line; a viewer that has gone is looked for again later.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR)
        zv::Disconnect(c);
}
