// CWsdFinder: the WS-Discovery side of a search on one adapter. It sends Probes out of
// the adapter (multicast to 239.255.255.250:3702, TTL 1) at start, on request and every
// kProbeIntervalMs, receives the unicast ProbeMatches that answer them, resolves the
// endpoints that come without an address (WsdEndpoint says how they are handed on), and
// hears Hello and Bye on the group (when port 3702 can be bound; probing works without
// it). A thread of its own does the waiting; what it finds reaches the owner through the
// callback, on that thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "wsd/wsd_message.h"

namespace zv::wsd {

struct WsdEvent {
    enum Kind {
        kProbeSent,   // a Probe went out (the list counts probes for its prune)
        kMatch,       // a ProbeMatches answering one of our last Probes, or a
                      // ResolveMatches answering one of our Resolves: endpoints
        kHello,       // a Hello on the group: endpoints
        kBye,         // a Bye on the group: endpoints (address only is reliable)
        kSendFailed,  // a Probe could not be sent
    };
    Kind nKind = kProbeSent;
    const WsdMessage* pMessage = nullptr;  // valid only during the call
    uint32_t nFromAddr = 0;                // sender, network byte order
};

class CWsdFinder {
public:
    static constexpr uint32_t kProbeIntervalMs = 10000;

    CWsdFinder();
    ~CWsdFinder();  // stops
    CWsdFinder(const CWsdFinder&) = delete;
    CWsdFinder& operator=(const CWsdFinder&) = delete;

    // Binds to the adapter address strBindIP, starts the thread and sends the first Probe.
    // 1 started, 0 not (no socket on that address). fn runs on the finder's thread.
    int Start(const std::wstring& strBindIP, std::function<void(const WsdEvent&)> fn);
    // Ends the thread and closes the sockets; no callback runs after it returns. Prompt:
    // never waits for the probe interval.
    void Stop();
    bool IsRunning() const;
    // Any thread: a Probe now (Find); the interval starts again from it.
    void ProbeNow();

    // Datagrams received and those refused (not parsed, not ours, over a bound).
    uint64_t Received() const { return m_nReceived; }
    uint64_t Refused() const { return m_nRefused; }
    // Starts that went on without hearing Hello and Bye (port 3702 could not be had).
    uint64_t GroupUnbound() const { return m_nGroupUnbound; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::atomic<uint64_t> m_nReceived{0};
    std::atomic<uint64_t> m_nRefused{0};
    std::atomic<uint64_t> m_nGroupUnbound{0};
};

}  // namespace zv::wsd
