// The discovery socket's tie to one adapter. The socket listens on the wildcard address,
// so that broadcast replies reach it, and learns each datagram's arrival interface and
// destination: it keeps what arrived on the adapter's interface for the adapter's address
// or as a broadcast there, and sends every request out of that interface from the
// adapter's address. No privilege is needed for any of it. Each platform implements
// these functions in a file of its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/socket_compat.h"
#include "discovery/camera_types.h"

struct AdapterLink {
    in_addr addr{};         // the adapter's address
    in_addr bcast{};        // its subnet's broadcast address
    unsigned nIfIndex = 0;  // its interface; 0 when no interface carries addr
};

// Fills link for addr: the interface carrying it and its broadcast address. When no
// interface carries addr, link.nIfIndex stays 0 and the socket is bound to addr itself.
void FindAdapterLink(in_addr addr, AdapterLink& link);

// Prepares s for link and binds it to port. 0 bound, -1 not.
int BindAdapterSocket(zv::socket_t s, const AdapterLink& link, uint16_t port);

// Sends one datagram to `to` out of the adapter. The bytes the send took, or -1.
int SendOnAdapter(zv::socket_t s, const AdapterLink& link, const uint8_t* data, size_t len,
                  const sockaddr_in& to);

// Receives one datagram into buf without waiting. Its true length (more than len when it
// did not fit), or -1 on an error. bOurs tells whether it arrived for the adapter.
int ReceiveOnAdapter(zv::socket_t s, const AdapterLink& link, uint8_t* buf, size_t len,
                     bool& bOurs);

// The datagrams one ReceiveBatch took off the socket.
struct DatagramBatch {
    static constexpr int kMax = 64;
    uint8_t buf[kMax][DISCOVERY_RECV_BUFFER];
    int len[kMax];    // true length: more than the buffer when it did not fit
    bool ours[kMax];  // arrived for the adapter
};

// Takes without waiting as many pending datagrams as the batch holds: Linux reads them
// with one recvmmsg, each with its arrival record; elsewhere one datagram per call (a
// zero-length one, or a pending error, is consumed and not counted). The count, 0 when
// none was pending, -1 on an error.
int ReceiveBatch(zv::socket_t s, const AdapterLink& link, DatagramBatch& batch);
