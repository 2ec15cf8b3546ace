// A server that parses nothing: it answers every connection at once with one fixed
// reply and records every byte the client sends until the client closes. Tests compare
// the recorded requests byte for byte, which a tolerant server could never show.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawRecorder {
public:
    RawRecorder(const char* ip, uint16_t port, std::string reply) : m_reply(std::move(reply)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, ip, &a.sin_addr);
        m_ok = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_fd, 8) == 0;
        if (m_ok) m_thread = std::thread([this] { Loop(); });
    }
    ~RawRecorder() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        close(m_fd);
    }
    bool Ok() const { return m_ok; }
    // The requests of the connections that have ended, in order; waits up to 5 s for n.
    std::vector<std::string> Requests(size_t n = 1) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lk(m_mu);
                if (m_requests.size() >= n) return m_requests;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard<std::mutex> lk(m_mu);
        return m_requests;
    }

private:
    void Loop() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            (void)!send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            std::string got;
            char buf[65536];
            for (int idle = 0; idle < 250 && !m_stop;) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 20) <= 0) {
                    ++idle;
                    continue;
                }
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
                idle = 0;
            }
            close(c);
            std::lock_guard<std::mutex> lk(m_mu);
            m_requests.push_back(got);
        }
    }

    std::string m_reply;
    int m_fd = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mu;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A complete reply with the given body, sized by Content-Length.
inline std::string ReplyWith(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
