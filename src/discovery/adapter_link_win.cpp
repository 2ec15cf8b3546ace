// Windows: a socket bound to the adapter's own address already hears the broadcasts that
// arrive on that adapter and sends out of it, so the tie is the bind itself.
#include "discovery/adapter_link.h"

#include "base/socket_io.h"

void FindAdapterLink(in_addr addr, AdapterLink& link) {
    link = AdapterLink{};
    link.addr = addr;
}

int BindAdapterSocket(zv::socket_t s, const AdapterLink& link, uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = link.addr;
    local.sin_port = htons(port);
    return ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : -1;
}

int SendOnAdapter(zv::socket_t s, const AdapterLink&, const uint8_t* data, size_t len,
                  const sockaddr_in& to) {
    int r = ::sendto(s, reinterpret_cast<const char*>(data), static_cast<int>(len), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return r == SOCKET_ERROR ? -1 : r;
}

int ReceiveOnAdapter(zv::socket_t s, const AdapterLink&, uint8_t* buf, size_t len, bool& bOurs) {
    sockaddr_in from{};
    int fromLen = sizeof from;
    // A datagram longer than len fails with WSAEMSGSIZE (and is gone): a receive error.
    int r = ::recvfrom(s, reinterpret_cast<char*>(buf), static_cast<int>(len), 0,
                       reinterpret_cast<sockaddr*>(&from), &fromLen);
    bOurs = true;
    return r == SOCKET_ERROR ? -1 : r;
}

int ReceiveBatch(zv::socket_t s, const AdapterLink& link, DatagramBatch& batch) {
    // One datagram per readable signal, as Winsock reports it pending.
    if (zv::PendingBytes(s) <= 0) {
        zv::DiscardDatagram(s);  // zero-length datagram or pending error
        return 0;
    }
    int n = ReceiveOnAdapter(s, link, batch.buf[0], sizeof batch.buf[0], batch.ours[0]);
    if (n < 0) return -1;
    batch.len[0] = n;
    return 1;
}
