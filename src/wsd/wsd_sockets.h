// The finder's two sockets (wsd_sockets.cpp), whose options differ per platform
// (wsd_finder_posix.cpp, wsd_finder_win.cpp). Both are non-blocking: the finder waits
// with zv::CSocketWaiter.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/socket_compat.h"

namespace zv::wsd {

// The Probe socket: bound to the adapter's address on an ephemeral port, multicast out of
// that adapter only, TTL 1 (the Probe stays on the segment). kNoSocket on failure.
socket_t OpenProbeSocket(in_addr adapter);

// The announcement socket: port 3702 shared with other listeners, joined to the group on
// the adapter's interface only, hearing only what was sent to the group. kNoSocket when
// it cannot be had (the finder then goes on probing without it).
socket_t OpenGroupSocket(in_addr adapter, in_addr group);

// Takes one pending datagram. Its true length (more than cap when it did not fit; it is
// gone then), 0 for one the socket must not take (on Windows, unicast that reached the
// group socket's wildcard bind), or -1 when none is pending or on an error. nFrom: the
// sender, network order.
long ReceiveFrom(socket_t s, uint8_t* buf, size_t cap, uint32_t& nFrom);

// Per platform, for the two above.
// Makes s non-blocking; false when it cannot be.
bool SetNonBlocking(socket_t s);
// Readies a fresh group socket before it binds, and says the address it binds: false when
// the platform's options cannot be had.
bool PrepareGroupSocket(socket_t s, in_addr group, in_addr& bindTo);

}  // namespace zv::wsd
