// The few socket spellings that differ between POSIX and Winsock.
#pragma once

#ifdef _WIN32
// Without the window-manager part of the Windows headers: its macros (PostMessage,
// WM_QUIT, ...) would rename the core's own message functions and ids. A Windows-only
// file that needs it includes <windows.h> before any header of ours.
#ifndef NOUSER
#define NOUSER
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
namespace zv {
using socket_t = SOCKET;
constexpr socket_t kNoSocket = INVALID_SOCKET;
inline int CloseSocket(socket_t s) { return closesocket(s); }
inline int LastSocketError() { return WSAGetLastError(); }
inline bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
// Bytes handed to the socket that the peer has not acknowledged yet; -1 when unknown.
inline long PendingSendBytes(socket_t) { return -1; }
}  // namespace zv
#else
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
namespace zv {
// A descriptor may legitimately be 0 here (a process started without standard input),
// so "no socket" is -1, never 0.
using socket_t = int;
constexpr socket_t kNoSocket = -1;
inline int CloseSocket(socket_t s) { return ::close(s); }
inline int LastSocketError() { return errno; }
// A non-blocking call that found nothing to do.
inline bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
// Bytes handed to the socket that the peer has not acknowledged yet; -1 when unknown.
inline long PendingSendBytes(socket_t s) {
    int n = 0;
    return ioctl(s, SIOCOUTQ, &n) == 0 ? n : -1;
}
}  // namespace zv
#endif
