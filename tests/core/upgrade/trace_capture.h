// Catches the trace lines of a test: binds the primary viewer name in a private folder
// and, like a real viewer, reads every line as it comes on a thread of its own (a line
// finding the viewer's queue full is dropped, so the queue must never fill).
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diag/trace.h"

class TraceCapture {
public:
    TraceCapture() {
        char tmpl[] = "/tmp/zarvon-upg-trace-XXXXXX";
        m_dir = mkdtemp(tmpl);
        zv::SetTraceDirectory(m_dir);
        m_path = zv::TraceSocketPath(TRACE_VIEWER_PRIMARY);
        m_fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        int big = 4 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        timeval tick{0, 20000};  // the reader checks for the end every 20 ms
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, m_path.c_str(), sizeof a.sun_path - 1);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        m_reader = std::thread([this] { Read(); });
    }
    ~TraceCapture() {
        m_bStop = true;
        m_reader.join();
        close(m_fd);
        unlink(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    // Every line received so far (the text after the 8-byte packet head).
    std::vector<std::string> Lines() {
        // Lines already sent may still wait in the socket: take them first.
        std::lock_guard<std::mutex> lk(m_mu);
        Drain(MSG_DONTWAIT);
        return m_lines;
    }
    // The lines among Lines() that are listed in wanted, in arrival order.
    std::vector<std::string> Only(const std::vector<std::string>& wanted) {
        std::vector<std::string> out;
        for (const std::string& l : Lines())
            for (const std::string& w : wanted)
                if (l == w) out.push_back(l);
        return out;
    }

private:
    void Read() {
        while (!m_bStop) {
            std::lock_guard<std::mutex> lk(m_mu);
            Drain(0);
        }
    }
    // Takes what waits (flags 0: waits up to one receive time-out for the first line).
    void Drain(int flags) {
        char buf[2048];
        for (;;) {
            ssize_t n = recv(m_fd, buf, sizeof buf, flags);
            if (n <= 0) break;
            if (n > 8) m_lines.emplace_back(buf + 8, static_cast<size_t>(n) - 8);
            flags = MSG_DONTWAIT;
        }
    }

    std::string m_dir, m_path;
    int m_fd = -1;
    std::mutex m_mu;
    std::vector<std::string> m_lines;
    std::atomic<bool> m_bStop{false};
    std::thread m_reader;
};
