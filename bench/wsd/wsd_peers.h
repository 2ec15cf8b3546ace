// What the benchmark sends at the finder beside camsim's ONVIF devices: a junk flood aimed
// at port 3702 and at the finder's Probe port, and a listener that learns that port from the
// finder's first Probe, as anyone on the segment can.
#pragma once
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

// A socket on port 3702 joined to the group on the interface with address ifaddr (-1 when
// it cannot be had), and the sender of the next Probe it hears within ms (port 0: none).
int OpenGroupListener(const std::string& ifaddr);
sockaddr_in NextProber(int sock, int ms);

// The kinds of junk. kMisplaced is valid WS-Discovery in the wrong place: ProbeMatches to
// the group and Hello unicast to the Probe port.
enum class Junk { kRandomBytes, kTruncatedXml, kMisplaced, kOversize };
constexpr Junk kAllJunk[] = {Junk::kRandomBytes, Junk::kTruncatedXml, Junk::kMisplaced,
                             Junk::kOversize};
const char* JunkName(Junk k);

// Sends `rate` datagrams a second of the given kinds, half to the group and half to a
// unicast target (the finder's Probe socket), from its own thread, until stopped.
class CJunkFlood {
public:
    CJunkFlood(const std::vector<Junk>& kinds, int rate, const std::string& ifaddr,
               sockaddr_in unicast);
    ~CJunkFlood();
    void Stop();
    uint64_t Sent() const { return m_nSent; }

private:
    void Run();
    std::vector<std::pair<std::string, bool>> m_pool;  // datagram, to the group; round robin
    int m_rate;
    int m_sock = -1;
    sockaddr_in m_group{}, m_unicast{};
    std::atomic<bool> m_bStop{false};
    std::atomic<uint64_t> m_nSent{0};
    std::thread m_thread;
};

}  // namespace bench
