// zarvon-traceview: the trace viewer. Binds one of the two viewer socket names and
// prints every trace line it receives, as the bytes came, until killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/trace.h"

namespace {

// Little-endian whatever the host order; p[3] is widened before the 24-bit shift so a byte above
// 0x7F does not reach int's sign bit.
uint32_t GetLE32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Exit status 2 for bad arguments: an unknown option, or --dir without a value, ends up here.
int Usage() {
    std::fprintf(stderr,
                 "usage: zarvon-traceview [--secondary] [--dir DIR]\n"
                 "  binds the viewer socket \"%s\" (or, with --secondary, \"%s\")\n"
                 "  in DIR (default %s) and prints every trace line received.\n",
                 TRACE_VIEWER_PRIMARY, TRACE_VIEWER_SECONDARY, zv::TraceDirectory().c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = TRACE_VIEWER_PRIMARY;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--secondary")
            name = TRACE_VIEWER_SECONDARY;
        else if (a == "--dir" && i + 1 < argc)
            zv::SetTraceDirectory(argv[++i]);
        else
            return Usage();
    }
    std::string dir = zv::TraceDirectory();
    // Exits 1 when the directory cannot be made or confirmed as this user's alone with mode 0700.
    if (!zv::MakePrivateTraceDirectory(dir)) {
        std::fprintf(stderr,
                     "zarvon-traceview: %s is not a folder of this user's alone (mode 0700)\n",
                     dir.c_str());
        return 1;
    }
    std::string path = zv::TraceSocketPath(name);

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating NUL, hence >=.
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "zarvon-traceview: socket path too long: %s\n", path.c_str());
        return 1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // A datagram socket: each recv returns one whole packet, so its header always starts at buf.
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    unlink(path.c_str());  // a name left by a viewer that was killed
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "zarvon-traceview: cannot bind %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::fprintf(stderr, "zarvon-traceview: listening on %s\n", path.c_str());

    // Room for the 8-byte header, the longest text and spare bytes, so a packet too long for a
    // line still yields n above 8 + TRACE_MAX_TEXT and fails the checks.
    unsigned char buf[8 + TRACE_MAX_TEXT + 64];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        // Any error other than EINTR ends the loop, and the program exits with status 0.
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Only well-formed trace packets: the tag, then a count that matches the bytes.
        if (n < 8 || GetLE32(buf) != TRACE_COPYDATA_TAG) continue;
        uint32_t len = GetLE32(buf + 4);
        // The count must equal the bytes after the header exactly: a 20-byte packet needs a count
        // of 12.
        if (len != static_cast<uint32_t>(n - 8) || len > TRACE_MAX_TEXT) continue;
        std::fwrite(buf + 8, 1, len, stdout);
        std::fflush(stdout);
    }
    close(fd);
    return 0;
}
