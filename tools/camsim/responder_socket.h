// What the simulated peers' UDP responders share: the socket they answer on, the wait of
// their receive thread that Stop can end, and the clock their delays run by.
#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace camsim {

// Steady clock, microseconds.
int64_t NowUs();
// The address in dotted form; INADDR_ANY when it is none.
in_addr AddrOf(const std::string& ip);

// A UDP socket bound to addr:port with SO_REUSEADDR and IP_PKTINFO (each datagram's
// arrival interface and destination, each answer's source), and IP_TRANSPARENT, which lets
// a device answer from an address no interface here carries (one just re-addressed, or
// thousands of them); that needs CAP_NET_ADMIN, else only local ones. -1 on failure.
int OpenResponderSocket(in_addr addr, uint16_t port);

// A receive thread's wait for its socket that Wake, from any thread, ends at once.
class SocketWait {
public:
    SocketWait();
    ~SocketWait();
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    // True when sock has a datagram; false after ms (ms < 0: no limit), on a Wake (also
    // one that came before the wait) or an error.
    bool Wait(int sock, int ms);
    void Wake();

private:
    int m_fd = -1;  // eventfd
};

}  // namespace camsim
