/*
 * Runs simulated WS-Discovery devices on one UDP socket. Start binds the socket and joins the
 * group, has the web server listen on each device's address, starts the receive thread and sends
 * every Hello. Loop waits on the socket, OnDatagram turns each accepted probe into timed Pending
 * answers, and SendDue sends the ones whose time has come, each from its device's own address
 * through SendFrom. m_mu guards the pending list and the per-device message numbers, which the
 * receive thread and the caller of Start and Stop both use. Stop must wake and join the thread
 * before it sends the Byes and closes the socket.
 */
#include "onvif_responder.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "base/packet_info_posix.h"
#include "onvif_probe.h"
#include "web/http_conn.h"

namespace camsim {
namespace {

// The destination for Hello and Bye uses the port Start was given, so a responder on a test port
// announces on that port too.
sockaddr_in GroupAddress(uint16_t port) {
    sockaddr_in g{};
    g.sin_family = AF_INET;
    g.sin_port = htons(port);
    g.sin_addr = AddrOf(kWsDiscoveryGroup);
    return g;
}

// The page is built on each request from the device's fields.
std::string PageOf(const OnvifDevice& d) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + d.name +
           "</title></head><body><h1>" + d.name + "</h1><p>" + d.hardware + " at " + d.ip + ", " +
           d.mac + "</p></body></html>\n";
}

}  // namespace

// m_numbers is sized from m_devices, which works because m_devices is declared and so initialized
// first; each counter starts at 0, so the first message number is 1.
OnvifResponder::OnvifResponder(std::vector<OnvifDevice> devices)
    : m_devices(std::move(devices)),
      m_web([this](int id, int fd) { ServePage(id, fd); }),
      m_numbers(m_devices.size(), 0) {}

OnvifResponder::~OnvifResponder() { Stop(); }

bool OnvifResponder::Start(unsigned ifindex, uint16_t port) {
    // A second Start while running returns true and ignores the new ifindex and port.
    if (m_sock >= 0) return true;
    // Bound to the any address, so it receives both group datagrams and datagrams sent to one
    // device's own address.
    int s = OpenResponderSocket(AddrOf("0.0.0.0"), port);
    if (s < 0) return false;
    ip_mreqn join{};
    join.imr_multiaddr = AddrOf(kWsDiscoveryGroup);
    join.imr_ifindex = static_cast<int>(ifindex);
    if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
        ::close(s);
        return false;
    }
    // TTL 1 keeps Hello and Bye on the local link, and IP_MULTICAST_IF sends them out of ifindex;
    // both results are ignored.
    int ttl = 1;
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ip_mreqn out{};
    out.imr_ifindex = static_cast<int>(ifindex);
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
    bool pages = m_web.Start();
    // The loop stops at the first failing Listen; the listener id is the device index that
    // ServePage maps back.
    for (size_t i = 0; pages && i < m_devices.size(); ++i)
        pages = m_web.Listen(static_cast<int>(i), m_devices[i].ip, m_devices[i].port);
    if (!pages) {
        m_web.Stop();
        ::close(s);
        return false;
    }
    // State is set only after every step succeeded, so a failed Start leaves m_sock at -1 and
    // makes Stop a no-op.
    m_sock = s;
    m_ifindex = ifindex;
    m_port = port;
    m_instanceId = static_cast<uint32_t>(std::time(nullptr));
    m_bStop = false;
    // The thread starts before the Hellos; Announce and the thread share the message numbers only
    // under m_mu.
    m_thread = std::thread(&OnvifResponder::Loop, this);
    Announce(true);
    return true;
}

void OnvifResponder::Stop() {
    if (m_sock < 0) return;
    m_bStop = true;
    // Wake ends the thread's wait at once. Joining before the Byes means no ProbeMatches can
    // follow a device's Bye, and answers still pending are dropped.
    m_wait.Wake();
    m_thread.join();
    Announce(false);
    m_web.Stop();
    ::close(m_sock);
    m_sock = -1;
    std::lock_guard<std::mutex> lk(m_mu);
    m_pending.clear();
}

void OnvifResponder::Announce(bool bHello) {
    const sockaddr_in group = GroupAddress(m_port);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        // Each message takes the device's next sequence number and a fresh message id, and is sent
        // from that device's address.
        AppSequence seq = NextSequence(i);
        std::string text = bHello ? HelloMessage(m_devices[i], NewMessageId(), seq)
                                  : ByeMessage(m_devices[i], NewMessageId(), seq);
        SendFrom(i, text, group, m_ifindex);
    }
}

AppSequence OnvifResponder::NextSequence(size_t device) {
    std::lock_guard<std::mutex> lk(m_mu);
    // The stored value is the last number used; the pre-increment hands out the next one.
    return {m_instanceId, ++m_numbers[device]};
}

void OnvifResponder::Loop() {
    // One byte more than a probe may have, so a datagram that fills the buffer is recognized as
    // too large and dropped instead of being parsed cut short.
    std::vector<char> buf(kMaxProbeBytes + 1);
    while (!m_bStop) {
        int timeoutMs = -1;
        {
            std::lock_guard<std::mutex> lk(m_mu);
            for (const Pending& p : m_pending) {
                // The wait ends at the earliest due answer, rounded up so the loop does not wake
                // too early: 1500 µs ahead gives 2 ms, an overdue answer gives 0. With nothing
                // pending the timeout stays -1, which means no limit.
                int64_t ms = std::max<int64_t>(0, (p.dueUs - NowUs() + 999) / 1000);
                timeoutMs = timeoutMs < 0 ? static_cast<int>(ms)
                                          : std::min(timeoutMs, static_cast<int>(ms));
            }
        }
        bool readable = m_wait.Wait(m_sock, timeoutMs);
        if (m_bStop) break;
        if (readable) {
            sockaddr_in from{};
            in_pktinfo info{};
            // MSG_DONTWAIT keeps a readiness that turned out empty from blocking the loop.
            long got = zv::ReceiveWithPacketInfo(m_sock, buf.data(), buf.size(), MSG_DONTWAIT,
                                                 from, info);
            if (got > 0 && static_cast<size_t>(got) <= kMaxProbeBytes)
                OnDatagram(buf.data(), static_cast<size_t>(got), from, info.ipi_addr,
                           static_cast<unsigned>(info.ipi_ifindex));
        }
        // Runs after every wake, whether it came from a datagram, a timeout or nothing, so due
        // answers are sent even while probes keep arriving.
        SendDue();
    }
}

void OnvifResponder::OnDatagram(const char* data, size_t len, const sockaddr_in& from, in_addr dest,
                                unsigned ifindex) {
    ProbeRequest probe;
    if (!ParseProbe(std::string_view(data, len), probe)) return;
    ++m_nProbes;
    // A probe sent to one device's own address is that device's alone.
    bool directed = std::any_of(m_devices.begin(), m_devices.end(), [&](const OnvifDevice& d) {
        return AddrOf(d.ip).s_addr == dest.s_addr;
    });
    // Seeded once per thread; each answer gets its own delay of 0 to kAppMaxDelayMs ms.
    static thread_local std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(0, kAppMaxDelayMs);
    int64_t now = NowUs();
    std::lock_guard<std::mutex> lk(m_mu);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        // A directed probe can be answered only by the device at its destination address; a
        // multicast probe by every device that Answers accepts.
        if (directed && AddrOf(m_devices[i].ip).s_addr != dest.s_addr) continue;
        if (!Answers(probe, m_devices[i])) continue;
        // The answer goes to the prober's address and port, out of the interface the probe came in
        // on, and relates to the probe's message id.
        m_pending.push_back(
            {now + int64_t{delayMs(rng)} * 1000, i, from, ifindex, probe.messageId});
    }
}

void OnvifResponder::SendDue() {
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        int64_t now = NowUs();
        // partition leaves the answers not yet due at the front and the due ones at the back, so
        // the due ones can be moved out and erased in one range; their order is not kept.
        auto split = std::partition(m_pending.begin(), m_pending.end(),
                                    [&](const Pending& p) { return p.dueUs > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(m_pending.end()));
        m_pending.erase(split, m_pending.end());
    }
    // Sending happens outside the lock; NextSequence takes m_mu again for each answer.
    for (const Pending& p : due) {
        std::string text = ProbeMatchesMessage(m_devices[p.device], NewMessageId(), p.relatesTo,
                                               NextSequence(p.device));
        // A failed or short send drops the answer without a retry and is not counted.
        if (!SendFrom(p.device, text, p.to, p.ifindex)) continue;
        ++m_nMatches;
        if (m_bLog) {
            char to[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &p.to.sin_addr, to, sizeof to);
            std::printf("camsim: ProbeMatches from %s to %s:%u for %s\n",
                        m_devices[p.device].ip.c_str(), to, ntohs(p.to.sin_port),
                        p.relatesTo.c_str());
            std::fflush(stdout);
        }
    }
}

bool OnvifResponder::SendFrom(size_t device, const std::string& text, const sockaddr_in& to,
                              unsigned ifindex) {
    iovec iov{const_cast<char*>(text.data()), text.size()};
    alignas(cmsghdr) uint8_t ctl[zv::kPacketInfoSpace] = {};
    msghdr h{};
    h.msg_name = const_cast<sockaddr_in*>(&to);
    h.msg_namelen = sizeof to;
    h.msg_iov = &iov;
    h.msg_iovlen = 1;
    // The packet info sets the device's address as source and ifindex as outgoing interface, so
    // one socket can answer as many devices.
    zv::AttachPacketInfo(h, ctl, ifindex, AddrOf(m_devices[device].ip));
    return ::sendmsg(m_sock, &h, 0) == static_cast<ssize_t>(text.size());
}

// device is the listener id given in Start, which is the device's index.
void OnvifResponder::ServePage(int device, int fd) {
    HttpRequest req;
    if (!ReadRequestHead(fd, req)) return;
    ++m_nPages;
    // The stopping check lets a reply that waits end when the web server stops.
    SendReply(fd, 200, "text/html; charset=utf-8", PageOf(m_devices[static_cast<size_t>(device)]),
              FaultPlan{}, [this] { return m_web.Stopping(); });
}

}  // namespace camsim
