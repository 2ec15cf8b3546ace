#include <atomic>

#include "base/socket_io.h"

namespace zv {
namespace {

constexpr DWORD kUdpConnReset = _WSAIOW(IOC_VENDOR, 12);  // SIO_UDP_CONNRESET

}  // namespace

int StartSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 0), &data);
}

void StopSockets() { WSACleanup(); }

socket_t OpenUdpSocket() {
    // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of child processes.
    socket_t s =
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == kNoSocket) return s;
    // Without this, an ICMP "port unreachable" for an earlier datagram makes the next
    // receive fail with WSAECONNRESET, and the socket reads as readable for it.
    BOOL off = FALSE;
    DWORD bytes = 0;
    WSAIoctl(s, kUdpConnReset, &off, sizeof off, nullptr, 0, &bytes, nullptr, nullptr);
    return s;
}

void SetSocketOption(socket_t s, int level, int name, int value) {
    setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

void SetReceiveBuffer(socket_t s, int bytes) { SetSocketOption(s, SOL_SOCKET, SO_RCVBUF, bytes); }

void SetSocketTimeoutMs(socket_t s, int name, int ms) {
    DWORD v = static_cast<DWORD>(ms);
    setsockopt(s, SOL_SOCKET, name, reinterpret_cast<const char*>(&v), sizeof v);
}

long PendingBytes(socket_t s) {
    u_long n = 0;
    return ioctlsocket(s, FIONREAD, &n) == 0 ? static_cast<long>(n) : -1;
}

long SendDatagramTo(socket_t s, const void* data, size_t len, const sockaddr_in& dest) {
    int r = ::sendto(s, static_cast<const char*>(data), static_cast<int>(len), 0,
                     reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    return r == SOCKET_ERROR ? -1 : r;
}

long ReceiveDatagram(socket_t s, void* buf, size_t cap) {
    sockaddr_in from{};
    int fromLen = sizeof from;
    // A datagram longer than cap fails with WSAEMSGSIZE (and is gone): a receive error.
    int r = ::recvfrom(s, static_cast<char*>(buf), static_cast<int>(cap), 0,
                       reinterpret_cast<sockaddr*>(&from), &fromLen);
    return r == SOCKET_ERROR ? -1 : r;
}

void DiscardDatagram(socket_t s) {
    // Only called when the socket reported readable, so this does not block.
    char dummy;
    ::recv(s, &dummy, sizeof dummy, 0);
}

namespace {

// The wake channel is a loopback UDP socket connected to itself (Winsock has no pipe or
// event that select can wait on together with a socket): Wake sends it a byte, the wait
// sees it readable and drains it. kNoSocket while the sockets library is not started.
socket_t OpenWakeSocket() {
    socket_t w = OpenUdpSocket();
    if (w == kNoSocket) return kNoSocket;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof self;
    u_long nonBlocking = 1;
    if (::bind(w, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        getsockname(w, reinterpret_cast<sockaddr*>(&self), &len) != 0 ||
        ::connect(w, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ioctlsocket(w, FIONBIO, &nonBlocking) != 0) {
        closesocket(w);
        return kNoSocket;
    }
    return w;
}

}  // namespace

// A waiter made before the sockets library was started (a window's search objects exist
// before their first socket) gets its wake socket at its first socket wait; until then a
// Wake only sets the event, which that wait looks at first.
CSocketWaiter::CSocketWaiter() {
    m_hEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_wake[0] = OpenWakeSocket();
}

CSocketWaiter::~CSocketWaiter() {
    if (m_wake[0] != kNoSocket) closesocket(m_wake[0]);
    if (m_hEvent) ::CloseHandle(m_hEvent);
}

void CSocketWaiter::Wake() {
    if (m_hEvent) ::SetEvent(m_hEvent);
    const socket_t w = std::atomic_ref<socket_t>(m_wake[0]).load(std::memory_order_acquire);
    if (w == kNoSocket) return;
    char one = 1;
    ::send(w, &one, 1, 0);
}

void CSocketWaiter::DrainWake() {
    if (m_wake[0] == kNoSocket) return;
    char drain[64];
    while (::recv(m_wake[0], drain, sizeof drain, 0) > 0) {
    }
}

int CSocketWaiter::Wait(socket_t s, int ms) {
    if (s == kNoSocket) {
        // Nothing to select on: the event ends the wait, whether or not the sockets
        // library runs. A wake left over from a socket wait ends it once, harmlessly.
        if (!m_hEvent) {
            ::Sleep(static_cast<DWORD>(ms < 0 ? 1000 : ms));
            return kTimeout;
        }
        const DWORD r = ::WaitForSingleObject(m_hEvent, ms < 0 ? INFINITE : DWORD(ms));
        return r == WAIT_OBJECT_0 ? kWoken : kTimeout;
    }
    return WaitEither(s, kNoSocket, ms);
}

int CSocketWaiter::WaitEither(socket_t s, socket_t s2, int ms) {
    if (s == kNoSocket && s2 == kNoSocket) return Wait(kNoSocket, ms);
    std::atomic_ref<socket_t> wake(m_wake[0]);
    if (wake.load(std::memory_order_relaxed) == kNoSocket)
        wake.store(OpenWakeSocket(), std::memory_order_release);
    // A Wake that came before the wake socket existed is seen here, not lost in select;
    // the byte the same Wake may have sent is taken with it.
    if (m_hEvent && ::WaitForSingleObject(m_hEvent, 0) == WAIT_OBJECT_0) {
        DrainWake();
        return kWoken;
    }
    fd_set readable;
    FD_ZERO(&readable);
    if (s != kNoSocket) FD_SET(s, &readable);
    if (s2 != kNoSocket) FD_SET(s2, &readable);
    if (m_wake[0] != kNoSocket) FD_SET(m_wake[0], &readable);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    int r = ::select(0, &readable, nullptr, nullptr, ms < 0 ? nullptr : &tv);
    if (r == SOCKET_ERROR) return WSAGetLastError() == WSAENOTSOCK ? kClosed : kError;
    int result = kTimeout;
    if (m_wake[0] != kNoSocket && FD_ISSET(m_wake[0], &readable)) {
        DrainWake();
        if (m_hEvent) ::ResetEvent(m_hEvent);  // the same Wake set both
        result |= kWoken;
    }
    if (s != kNoSocket && FD_ISSET(s, &readable)) result |= kReadable;
    if (s2 != kNoSocket && FD_ISSET(s2, &readable)) result |= kReadable2;
    return result;
}

}  // namespace zv
