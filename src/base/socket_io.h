// The socket operations whose spelling or behaviour differs between platforms, for the
// discovery engine's UDP socket: start-up of the sockets library, options, datagram
// receive, and a blocking wait on one socket that another thread can cut short.
// Implemented once per platform (socket_io_posix.cpp, socket_io_win.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/socket_compat.h"

namespace zv {

// Starts the sockets library (Winsock 2.0 on Windows; nothing to do elsewhere). 0 when it
// runs. Pairs with StopSockets; the calls nest.
int StartSockets();
void StopSockets();

// A UDP socket that child processes do not inherit; kNoSocket on failure.
socket_t OpenUdpSocket();
// Sets an int option; the result is not looked at.
void SetSocketOption(socket_t s, int level, int name, int value);
// Asks for a receive buffer of this size, past the system's usual cap where the platform
// lets a privileged process do that.
void SetReceiveBuffer(socket_t s, int bytes);
// SO_SNDTIMEO / SO_RCVTIMEO in milliseconds.
void SetSocketTimeoutMs(socket_t s, int name, int ms);
// Bytes pending to be read, or -1.
long PendingBytes(socket_t s);
// Sends len bytes as one datagram to dest; bytes taken, or -1.
long SendDatagramTo(socket_t s, const void* data, size_t len, const sockaddr_in& dest);
// Receives one pending datagram; its length, or -1 on an error or when it did not fit
// into cap bytes (it is dropped then, never handled cut short).
long ReceiveDatagram(socket_t s, void* buf, size_t cap);
// Takes one pending datagram (or error) off the socket without looking at it.
void DiscardDatagram(socket_t s);

// A wait for readability of one socket that Wake (from any thread) ends at once.
class CSocketWaiter {
public:
    enum : int {
        kTimeout = 0,
        kReadable = 1,
        kWoken = 2,
        kError = 4,
        kClosed = 8,
        kReadable2 = 16
    };

    CSocketWaiter();
    ~CSocketWaiter();
    CSocketWaiter(const CSocketWaiter&) = delete;
    CSocketWaiter& operator=(const CSocketWaiter&) = delete;

    // Blocks until s is readable, Wake is called or ms pass (ms < 0: no time limit;
    // s = kNoSocket: only Wake ends it early). A set of the flags above; kError for a
    // failed wait, kClosed for a socket that is no longer open. A Wake that came before
    // the wait ends the next wait at once.
    int Wait(socket_t s, int ms);
    // The same wait on two sockets (either may be kNoSocket): kReadable for s, kReadable2
    // for s2.
    int WaitEither(socket_t s, socket_t s2, int ms);
    void Wake();

private:
    void DrainWake();  // Windows: takes the bytes waiting on the wake socket
    socket_t m_wake[2] = {kNoSocket, kNoSocket};  // per platform: eventfd or a socket pair
    // Windows: an event for the waits without a socket, which need no sockets library
    // (the wake socket cannot exist before the library is started).
    void* m_hEvent = nullptr;
};

}  // namespace zv
