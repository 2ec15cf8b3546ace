// The IP_PKTINFO control record of a UDP datagram (Linux): the interface and local address
// a datagram came in on, or the interface and source address one leaves with. What ties a
// socket listening on the wildcard address to one adapter.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace zv {

// Room for one IP_PKTINFO record; the buffer must be aligned as a cmsghdr.
constexpr size_t kPacketInfoSpace = CMSG_SPACE(sizeof(in_pktinfo));

// Makes h carry, in ctl (kPacketInfoSpace bytes), the record that sends the datagram out of
// interface nIfIndex (0: as the routes choose) from address src (INADDR_ANY: the system's
// choice).
void AttachPacketInfo(msghdr& h, uint8_t* ctl, unsigned nIfIndex, in_addr src);
// The IP_PKTINFO record of a received message; false when it carries none.
bool FindPacketInfo(msghdr& h, in_pktinfo& info);

// Makes h take one datagram into iov's buffer, its sender into from and its control
// records into ctl (ctlLen bytes, aligned as a cmsghdr).
void PrepareReceive(msghdr& h, iovec& iov, sockaddr_in& from, uint8_t* ctl, size_t ctlLen);
// Takes one datagram off s (recvmsg with flags) with its IP_PKTINFO record: its length
// (the true one with MSG_TRUNC) or -1. info stays zero when the datagram carries none.
long ReceiveWithPacketInfo(int s, void* buf, size_t len, int flags, sockaddr_in& from,
                           in_pktinfo& info);

}  // namespace zv
