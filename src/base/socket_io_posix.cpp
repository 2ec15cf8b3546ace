#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>

#include "base/socket_io.h"

namespace zv {

int StartSockets() { return 0; }

void StopSockets() {}

socket_t OpenUdpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

void SetSocketOption(socket_t s, int level, int name, int value) {
    setsockopt(s, level, name, &value, sizeof value);
}

void SetReceiveBuffer(socket_t s, int bytes) {
    // SO_RCVBUF is capped by the system limit; the forced variant (allowed to root)
    // goes past it. Neither result matters: the socket works with whatever it got.
    SetSocketOption(s, SOL_SOCKET, SO_RCVBUF, bytes);
    SetSocketOption(s, SOL_SOCKET, SO_RCVBUFFORCE, bytes);
}

void SetSocketTimeoutMs(socket_t s, int name, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, name, &tv, sizeof tv);
}

long PendingBytes(socket_t s) {
    int pending = 0;
    return ::ioctl(s, FIONREAD, &pending) == 0 ? pending : -1;
}

long SendDatagramTo(socket_t s, const void* data, size_t len, const sockaddr_in& dest) {
    return ::sendto(s, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&dest),
                    sizeof dest);
}

long ReceiveDatagram(socket_t s, void* buf, size_t cap) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    // MSG_TRUNC reports a datagram's true length, so one that did not fit is seen.
    ssize_t n = ::recvfrom(s, buf, cap, MSG_TRUNC | MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0 || static_cast<size_t>(n) > cap) return -1;
    return n;
}

void DiscardDatagram(socket_t s) {
    uint8_t dummy;
    [[maybe_unused]] ssize_t n = ::recv(s, &dummy, sizeof dummy, MSG_DONTWAIT);
}

CSocketWaiter::CSocketWaiter() { m_wake[0] = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

CSocketWaiter::~CSocketWaiter() {
    if (m_wake[0] >= 0) ::close(m_wake[0]);
}

void CSocketWaiter::Wake() {
    if (m_wake[0] < 0) return;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(m_wake[0], &one, sizeof one);
}

int CSocketWaiter::Wait(socket_t s, int ms) { return WaitEither(s, kNoSocket, ms); }

int CSocketWaiter::WaitEither(socket_t s, socket_t s2, int ms) {
    // poll skips an entry whose descriptor is negative: kNoSocket waits on nothing.
    pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {s, POLLIN, 0}, {s2, POLLIN, 0}};
    int r = ::poll(fds, 3, ms);
    if (r < 0) return errno == EINTR ? kTimeout : kError;
    int result = kTimeout;
    if (r > 0 && (fds[0].revents & POLLIN)) {
        uint64_t n;
        [[maybe_unused]] ssize_t rd = ::read(m_wake[0], &n, sizeof n);
        result |= kWoken;
    }
    const int readable[2] = {kReadable, kReadable2};
    for (int i = 0; i < 2; ++i) {
        if (fds[i + 1].revents & POLLNVAL)
            result |= kClosed;
        else if (fds[i + 1].revents & (POLLIN | POLLERR))
            result |= readable[i];
    }
    return result;
}

}  // namespace zv
