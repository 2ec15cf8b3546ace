// The benchmark's WS-Discovery peers, written from the wire description (not from our
// finder): a fleet of ONVIF devices that answer Probes on the group with unicast
// ProbeMatches after a random delay and announce Hello, each from an address of its own,
// and a junk flood aimed at port 3702 and at the prober's port.
#pragma once
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// n ONVIF devices (NetworkVideoTransmitter and Device) on one interface. Device i answers
// from sources[i] (an address of the host; IP_PKTINFO picks it per datagram) and gives
// http://sources[i]/onvif/device_service as its XAddr.
class COnvifFleet {
public:
    COnvifFleet(std::vector<std::string> sources, int maxDelayMs);
    ~COnvifFleet();
    // Joins the group on the interface that has address ifaddr. False when 3702 or the
    // group cannot be had.
    bool Start(const std::string& ifaddr);
    void Stop();

    size_t Size() const { return m_sources.size(); }
    static std::string EndpointOf(size_t i);  // "urn:uuid:..." of device i
    // Hello of device i to the group.
    void Hello(size_t i);
    // Where the last Probe came from (the finder's Probe socket); port 0 before any.
    sockaddr_in Prober();
    uint64_t ProbesHeard() const { return m_nProbes; }
    uint64_t MatchesSent() const { return m_nSent; }
    uint64_t SendErrors() const { return m_nSendErrors; }

private:
    struct Due {
        int64_t atUs;
        size_t device;
        std::string relatesTo;
        sockaddr_in to;
        bool operator>(const Due& o) const { return atUs > o.atUs; }
    };
    void ReceiveLoop();
    void SendLoop();
    void OnProbe(const std::string& probe, const sockaddr_in& from);
    bool SendFrom(size_t device, const std::string& data, const sockaddr_in& to);

    std::vector<std::string> m_sources;
    std::vector<in_addr> m_addrs;
    int m_maxDelayMs;
    int m_group = -1, m_send = -1;
    std::atomic<bool> m_bStop{false};
    std::thread m_rx, m_tx;
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    sockaddr_in m_prober{};
    std::atomic<uint64_t> m_nProbes{0}, m_nSent{0}, m_nSendErrors{0};
};

// The kinds of junk, each sent in turn by a mixed flood.
enum class Junk { kRandomBytes, kTruncatedXml, kOtherAction, kOversize };
constexpr Junk kAllJunk[] = {Junk::kRandomBytes, Junk::kTruncatedXml, Junk::kOtherAction,
                             Junk::kOversize};
const char* JunkName(Junk k);

// Sends `rate` datagrams a second of the given kinds, alternately to the group and to a
// unicast target (the finder's Probe socket), from its own thread, until stopped.
class CJunkFlood {
public:
    CJunkFlood(std::vector<Junk> kinds, int rate, const std::string& ifaddr, sockaddr_in unicast);
    ~CJunkFlood();
    void Stop();
    uint64_t Sent() const { return m_nSent; }

private:
    void Run();
    std::vector<std::string> m_pool;  // prepared datagrams, round robin
    int m_rate;
    int m_sock = -1;
    sockaddr_in m_group{}, m_unicast{};
    std::atomic<bool> m_bStop{false};
    std::atomic<uint64_t> m_nSent{0};
    std::thread m_thread;
};

}  // namespace bench
