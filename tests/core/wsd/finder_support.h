// Helpers of the finder's tests (Linux, and Windows under Wine): WS-Discovery messages
// written here from the wire description, a peer that answers Probes like a camera, and a
// collector of the finder's events.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/socket_io.h"
#include "wsd/wsd_finder.h"

namespace wsd_test {

using zv::wsd::WsdEvent;

inline sockaddr_in Addr(const char* ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// One pending datagram with its sender, or "" when none is pending.
inline std::string Receive(zv::socket_t s, sockaddr_in* from = nullptr) {
    char buf[65536];
    sockaddr_in f{};
#ifdef _WIN32
    int len = sizeof f;
    int n = recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&f), &len);
#else
    socklen_t len = sizeof f;
    ssize_t n = recvfrom(s, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&f), &len);
#endif
    if (from) *from = f;
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A UDP socket on port 3702 joined to the group on the interface with address ifaddr, that
// also sends to the group out of that interface. kNoSocket when it cannot be had.
inline zv::socket_t GroupMember(const char* ifaddr) {
    zv::socket_t s = zv::OpenUdpSocket();
    zv::SetSocketOption(s, SOL_SOCKET, SO_REUSEADDR, 1);
#ifdef _WIN32
    sockaddr_in bind = Addr("0.0.0.0", zv::wsd::WSD_PORT);  // Winsock binds no group address
#else
    sockaddr_in bind = Addr(zv::wsd::WSD_GROUP, zv::wsd::WSD_PORT);
    zv::SetSocketOption(s, IPPROTO_IP, IP_MULTICAST_ALL, 0);
#endif
    ip_mreq join{};
    inet_pton(AF_INET, zv::wsd::WSD_GROUP, &join.imr_multiaddr);
    inet_pton(AF_INET, ifaddr, &join.imr_interface);
    if (::bind(s, reinterpret_cast<sockaddr*>(&bind), sizeof bind) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&join),
                   sizeof join) != 0 ||
        setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF,
                   reinterpret_cast<const char*>(&join.imr_interface),
                   sizeof join.imr_interface) != 0) {
        zv::CloseSocket(s);
        return zv::kNoSocket;
    }
    return s;
}

// The text between open and close in s ("" when absent); the peer reads the wire as text.
inline std::string Between(const std::string& s, const std::string& open,
                           const std::string& close) {
    size_t a = s.find(open);
    if (a == std::string::npos) return "";
    a += open.size();
    size_t b = s.find(close, a);
    return b == std::string::npos ? "" : s.substr(a, b - a);
}

inline bool IsProbe(const std::string& s) {
    return s.find("discovery/Probe<") != std::string::npos;
}

inline std::string Envelope(const std::string& action, const std::string& headers,
                            const std::string& body) {
    return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Header><w:Action>"
           "http://schemas.xmlsoap.org/ws/2005/04/discovery/" +
           action + "</w:Action>" + headers + "</e:Header><e:Body>" + body +
           "</e:Body></e:Envelope>";
}

inline std::string Device(const std::string& uuid) {
    return "<w:EndpointReference><w:Address>urn:uuid:" + uuid +
           "</w:Address></w:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types>"
           "<d:Scopes>onvif://www.onvif.org/name/" +
           uuid + "</d:Scopes><d:XAddrs>http://127.0.0.1:8080/onvif/device_service</d:XAddrs>";
}

constexpr const char* kPcEndpoint = "urn:uuid:pc-1";

// A PC's match: the devices profile's Device, no scopes, XAddrs only when given.
inline std::string PcMatch(const char* match, const std::string& xaddrs) {
    return std::string("<d:") + match + "><w:EndpointReference><w:Address>" + kPcEndpoint +
           "</w:Address></w:EndpointReference><d:Types "
           "xmlns:p=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">p:Device</d:Types>" +
           (xaddrs.empty() ? "" : "<d:XAddrs>" + xaddrs + "</d:XAddrs>") +
           "<d:MetadataVersion>1</d:MetadataVersion></d:" + match + ">";
}

inline std::string Announce(const std::string& action, const std::string& uuid) {
    return Envelope(action, "", "<d:" + action + ">" + Device(uuid) + "</d:" + action + ">");
}

// The peer: a group member on one interface that answers Probes for
// NetworkVideoTransmitter with a unicast ProbeMatches, as a camera does; as a PC (bPc) it
// answers the devices profile's Probes without XAddrs, and the Resolve for its endpoint
// with them.
class CPeer {
public:
    explicit CPeer(const char* ifaddr, bool bPc = false) : m_ifaddr(ifaddr), m_bPc(bPc) {
        m_group = GroupMember(ifaddr);
        m_send = zv::OpenUdpSocket();
        in_addr a{};
        inet_pton(AF_INET, ifaddr, &a);
        setsockopt(m_send, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&a),
                   sizeof a);
        if (m_group != zv::kNoSocket) m_thread = std::thread([this] { Run(); });
    }
    ~CPeer() {
        m_bStop = true;
        m_waiter.Wake();
        if (m_thread.joinable()) m_thread.join();
        if (m_group != zv::kNoSocket) zv::CloseSocket(m_group);
        zv::CloseSocket(m_send);
    }
    bool Ok() const { return m_group != zv::kNoSocket; }
    // Types of every Probe heard, in order, once at least n have come (at most 5 s).
    std::vector<std::string> ProbeTypes(size_t n = 0) {
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait_for(lk, std::chrono::seconds(5), [&] { return m_types.size() >= n; });
        return m_types;
    }
    void ToGroup(const std::string& s) {
        zv::SendDatagramTo(m_send, s.data(), s.size(), Addr(zv::wsd::WSD_GROUP, zv::wsd::WSD_PORT));
    }
    void To(const sockaddr_in& to, const std::string& s) {
        zv::SendDatagramTo(m_send, s.data(), s.size(), to);
    }
    sockaddr_in LastProber() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_prober;
    }
    // The endpoint and MessageID of every Resolve heard, in order.
    std::vector<std::pair<std::string, std::string>> Resolves() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_resolves;
    }
    // Waits until n Resolves have come (at most 5 s).
    bool WaitForResolves(size_t n) {
        std::unique_lock<std::mutex> lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::seconds(5), [&] { return m_resolves.size() >= n; });
    }

private:
    void Run() {
        while (!m_bStop) {
            if (!(m_waiter.Wait(m_group, -1) & zv::CSocketWaiter::kReadable)) continue;
            sockaddr_in from{};
            const std::string probe = Receive(m_group, &from);
            if (probe.find("discovery/Resolve<") != std::string::npos) {
                Resolve(probe, from);
                continue;
            }
            if (!IsProbe(probe)) continue;
            const std::string types = Between(probe, "Types>", "</");
            {
                std::lock_guard<std::mutex> lk(m_mu);
                m_types.push_back(types);
                m_prober = from;
            }
            m_cv.notify_all();
            const std::string id = Between(probe, "MessageID>", "</");
            if (m_bPc && AsksDevprofDevice(probe, types))
                To(from,
                   Envelope("ProbeMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                            "<d:ProbeMatches>" + PcMatch("ProbeMatch", "") + "</d:ProbeMatches>"));
            // Only the devices' own type is answered, as a camera does.
            if (types.find(":NetworkVideoTransmitter") == std::string::npos) continue;
            To(from, Envelope("ProbeMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                              "<d:ProbeMatches><d:ProbeMatch>" + Device("cam-1") +
                                  "</d:ProbeMatch></d:ProbeMatches>"));
        }
    }
    // Whether types is the devices profile's Device, under whatever prefix the Probe bound.
    static bool AsksDevprofDevice(const std::string& probe, const std::string& types) {
        const size_t colon = types.find(':');
        if (colon == std::string::npos || types.substr(colon) != ":Device") return false;
        return probe.find("xmlns:" + types.substr(0, colon) +
                          "=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"") !=
               std::string::npos;
    }
    // A Resolve is answered by the device it names only, unicast to its sender.
    void Resolve(const std::string& msg, const sockaddr_in& from) {
        const std::string endpoint = Between(msg, "Address>", "</");
        const std::string id = Between(msg, "MessageID>", "</");
        {
            std::lock_guard<std::mutex> lk(m_mu);
            m_resolves.emplace_back(endpoint, id);
        }
        m_cv.notify_all();
        if (!m_bPc || endpoint != kPcEndpoint) return;
        To(from, Envelope("ResolveMatches", "<w:RelatesTo>" + id + "</w:RelatesTo>",
                          "<d:ResolveMatches>" +
                              PcMatch("ResolveMatch", "http://" + m_ifaddr + ":5357/pc-1") +
                              "</d:ResolveMatches>"));
    }
    const std::string m_ifaddr;
    const bool m_bPc;
    std::vector<std::pair<std::string, std::string>> m_resolves;
    zv::socket_t m_group = zv::kNoSocket, m_send = zv::kNoSocket;
    std::atomic<bool> m_bStop{false};
    zv::CSocketWaiter m_waiter;
    std::thread m_thread;
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<std::string> m_types;
    sockaddr_in m_prober{};
};

struct Seen {
    WsdEvent::Kind kind;
    std::string address;
    uint32_t from;
    std::string ip;  // the first endpoint's
    uint16_t port;
};

// The finder's events, as its callback saw them.
class Events {
public:
    std::function<void(const WsdEvent&)> Callback() {
        return [this](const WsdEvent& ev) {
            std::lock_guard<std::mutex> lk(m_mu);
            Seen seen{ev.nKind, "", ev.nFromAddr, "", 0};
            if (ev.pMessage && !ev.pMessage->vecEndpoints.empty()) {
                const zv::wsd::WsdEndpoint& ep = ev.pMessage->vecEndpoints[0];
                seen.address = ep.strAddress;
                seen.ip = ep.strIP;
                seen.port = ep.nPort;
            }
            m_seen.push_back(seen);
            m_cv.notify_all();
        };
    }
    size_t Count(WsdEvent::Kind k, const std::string& addr = "") {
        std::lock_guard<std::mutex> lk(m_mu);
        return CountLocked(k, addr);
    }
    // Waits until n events of kind k (for addr, when given) have come, at most ms.
    bool WaitFor(WsdEvent::Kind k, size_t n, const std::string& addr = "", int ms = 5000) {
        std::unique_lock<std::mutex> lk(m_mu);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms),
                             [&] { return CountLocked(k, addr) >= n; });
    }
    size_t Total() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_seen.size();
    }
    // The events of kind k for addr, in order.
    std::vector<Seen> Of(WsdEvent::Kind k, const std::string& addr) {
        std::lock_guard<std::mutex> lk(m_mu);
        std::vector<Seen> out;
        for (const Seen& s : m_seen)
            if (s.kind == k && s.address == addr) out.push_back(s);
        return out;
    }

private:
    size_t CountLocked(WsdEvent::Kind k, const std::string& addr) const {
        size_t n = 0;
        for (const Seen& s : m_seen) n += s.kind == k && (addr.empty() || s.address == addr);
        return n;
    }
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::vector<Seen> m_seen;
};

}  // namespace wsd_test
