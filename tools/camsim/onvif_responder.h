// The simulated ONVIF devices on the network: one UDP socket on the WS-Discovery port,
// joined to the multicast group, answers Probes for every device (each from its own
// address, unicast to the prober, after a random delay of up to APP_MAX_DELAY), sends
// every device's Hello at start and Bye at stop, and serves each device's web page.
#pragma once
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "onvif_device.h"
#include "responder_socket.h"
#include "web/tcp_server.h"

namespace camsim {

constexpr uint16_t kWsDiscoveryPort = 3702;
constexpr const char* kWsDiscoveryGroup = "239.255.255.250";
constexpr int kAppMaxDelayMs = 500;

class OnvifResponder {
public:
    explicit OnvifResponder(std::vector<OnvifDevice> devices);
    ~OnvifResponder();
    OnvifResponder(const OnvifResponder&) = delete;
    OnvifResponder& operator=(const OnvifResponder&) = delete;

    // Joins the group on interface ifindex (its addresses must already be there), starts
    // answering on port, serves the web pages and sends every Hello. False when the port,
    // the group or a page's address cannot be had.
    bool Start(unsigned ifindex, uint16_t port = kWsDiscoveryPort);
    // Sends every Bye, then stops answering and serving.
    void Stop();
    // A line on stdout for every ProbeMatches sent (who answered whom, to which probe).
    void SetLog(bool bLog) { m_bLog = bLog; }

    const std::vector<OnvifDevice>& Devices() const { return m_devices; }
    // Counters, for tests and the command line's summary.
    uint64_t Probes() const { return m_nProbes; }
    uint64_t MatchesSent() const { return m_nMatches; }
    uint64_t PageRequests() const { return m_nPages; }

private:
    struct Pending {
        int64_t dueUs;
        size_t device;
        sockaddr_in to;
        unsigned ifindex;
        std::string relatesTo;
    };

    void Loop();
    void OnDatagram(const char* data, size_t len, const sockaddr_in& from, in_addr dest,
                    unsigned ifindex);
    void SendDue();
    bool SendFrom(size_t device, const std::string& text, const sockaddr_in& to, unsigned ifindex);
    void Announce(bool bHello);
    AppSequence NextSequence(size_t device);
    void ServePage(int device, int fd);

    std::vector<OnvifDevice> m_devices;
    unsigned m_ifindex = 0;
    uint16_t m_port = kWsDiscoveryPort;
    int m_sock = -1;
    SocketWait m_wait;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bLog{false};
    std::thread m_thread;
    TcpServer m_web;

    std::mutex m_mu;  // guards m_pending and m_numbers
    std::vector<Pending> m_pending;
    std::vector<uint32_t> m_numbers;  // each device's last AppSequence message number
    uint32_t m_instanceId = 1;

    std::atomic<uint64_t> m_nProbes{0}, m_nMatches{0}, m_nPages{0};
};

}  // namespace camsim
