/*
 * Shared helpers for the UDP responders: a steady microsecond clock, address parsing, opening the
 * answer socket, and SocketWait, which polls a socket together with an eventfd so that Wake from
 * another thread ends the wait.
 */
#include "responder_socket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace camsim {

int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

in_addr AddrOf(const std::string& ip) {
    in_addr a{};
    // Text that inet_pton rejects gives INADDR_ANY instead of an error.
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1) a.s_addr = htonl(INADDR_ANY);
    return a;
}

int OpenResponderSocket(in_addr addr, uint16_t port) {
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    int one = 1;
    // These results are ignored: without the needed privilege IP_TRANSPARENT fails quietly and the
    // socket is still returned.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(s, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    setsockopt(s, IPPROTO_IP, IP_TRANSPARENT, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr = addr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// If eventfd fails, m_fd is -1; poll ignores negative descriptors, so Wait then waits on the
// socket alone.
SocketWait::SocketWait() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SocketWait::~SocketWait() {
    if (m_fd >= 0) ::close(m_fd);
}

bool SocketWait::Wait(int sock, int ms) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {m_fd, POLLIN, 0}};
    if (::poll(fds, 2, ms) <= 0) return false;
    // A pending wake wins over a datagram that is also ready; that datagram is picked up by a
    // later Wait.
    if (fds[1].revents & POLLIN) {
        uint64_t n = 0;  // taken, so that a later Start waits again
        [[maybe_unused]] ssize_t r = ::read(m_fd, &n, sizeof n);
        return false;
    }
    return (fds[0].revents & POLLIN) != 0;
}

void SocketWait::Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(m_fd, &one, sizeof one);
}

}  // namespace camsim
