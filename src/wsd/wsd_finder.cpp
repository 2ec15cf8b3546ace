// The finder's thread: Probes on time or on request, then one wait on both sockets that a
// stop, a ProbeNow or the next Probe's time ends. What arrives is parsed and handed on; an
// endpoint without an address is resolved (a Resolve to the group, answered unicast).
#include "wsd/wsd_finder.h"

#include <cmath>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/socket_io.h"
#include "base/text_conv.h"
#include "diag/trace.h"
#include "wsd/wsd_resolve.h"
#include "wsd/wsd_sockets.h"

namespace zv::wsd {
namespace {

// The MessageIDs a ProbeMatches may answer: the Probes of the last few rounds, since a
// device may answer up to a while after a Probe and a new round may have gone out since.
constexpr size_t kRecentProbes = 3 * std::size(kProbeTypes);
// Datagrams taken per socket before the thread looks at the clock and the stop flag again.
constexpr int kDrainBatch = 64;
// Room for a burst of answers, or of junk at 3702, while the thread is not running: with
// the system's default (about 200 kB, a few oversize datagrams) a flood pushed the devices'
// answers and Hellos out. As much as the search engine's socket has.
constexpr int kRecvBufferBytes = 8 * 1024 * 1024;

}  // namespace

struct CWsdFinder::Impl {
    CWsdFinder& owner;
    CSocketWaiter waiter;
    std::thread thread;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bProbeNow{false};
    socket_t probeSock = kNoSocket;
    socket_t groupSock = kNoSocket;
    sockaddr_in group{};
    std::function<void(const WsdEvent&)> fn;
    std::deque<std::string> recent;  // the thread's own
    CResolveBook resolves;           // the thread's own
    std::vector<uint8_t> buf{std::vector<uint8_t>(kMaxMessageBytes + 1)};

    explicit Impl(CWsdFinder& o) : owner(o) {}
    void Run();
    void SendProbes();
    void Drain(socket_t s, bool bGroup);
    void Handle(size_t len, uint32_t from, bool bGroup);
    void ResolveMissing(WsdMessage& msg, uint32_t from);
    bool AnswersOurProbe(const std::string& relatesTo) const {
        for (const std::string& id : recent)
            if (id == relatesTo) return true;
        return false;
    }
};

void CWsdFinder::Impl::Run() {
    uint64_t next = 0;  // the first Probe goes out at once
    while (!bStop) {
        const uint64_t now = TickCount64();
        if (bProbeNow.exchange(false) || now >= next) {
            SendProbes();
            next = now + kProbeIntervalMs;
        }
        // The clock may run faster in tests: wait the real time that is left.
        const double left = static_cast<double>(next - TickCount64()) / TimeScale();
        const int ms = left <= 0 ? 0 : static_cast<int>(std::ceil(left));
        const int r = waiter.WaitEither(probeSock, groupSock, ms);
        if (r & CSocketWaiter::kReadable) Drain(probeSock, false);
        if (r & CSocketWaiter::kReadable2) Drain(groupSock, true);
    }
}

void CWsdFinder::Impl::SendProbes() {
    resolves.NewRound();
    bool ok = true;
    for (uint32_t type : kProbeTypes) {
        std::string id = NewMessageId();
        const std::string probe = BuildProbe(id, type);
        recent.push_back(std::move(id));
        if (recent.size() > kRecentProbes) recent.pop_front();
        if (SendDatagramTo(probeSock, probe.data(), probe.size(), group) !=
            static_cast<long>(probe.size()))
            ok = false;
    }
    WsdEvent ev;
    ev.nKind = ok ? WsdEvent::kProbeSent : WsdEvent::kSendFailed;
    if (!ok) TraceOut("\n wsd probe not sent, error %d", LastSocketError());
    fn(ev);
}

void CWsdFinder::Impl::Drain(socket_t s, bool bGroup) {
    for (int i = 0; i < kDrainBatch && !bStop; ++i) {
        uint32_t from = 0;
        const long n = ReceiveFrom(s, buf.data(), buf.size(), from);
        if (n < 0) return;
        ++owner.m_nReceived;
        if (n == 0 || static_cast<size_t>(n) > kMaxMessageBytes) {
            ++owner.m_nRefused;
            continue;
        }
        Handle(static_cast<size_t>(n), from, bGroup);
    }
}

void CWsdFinder::Impl::Handle(size_t len, uint32_t from, bool bGroup) {
    WsdMessage msg;
    if (!ParseWsdMessage(buf.data(), len, msg)) {
        ++owner.m_nRefused;
        return;
    }
    WsdEvent ev;
    ev.pMessage = &msg;
    ev.nFromAddr = from;
    // Others' Probes (and our own, looped back) are ordinary traffic on the group.
    if (bGroup && msg.nKind == MessageKind::kOther) return;
    if (!bGroup && msg.nKind == MessageKind::kProbeMatches && AnswersOurProbe(msg.strRelatesTo))
        ev.nKind = WsdEvent::kMatch;
    else if (!bGroup && msg.nKind == MessageKind::kResolveMatches && resolves.Accept(msg))
        ev.nKind = WsdEvent::kMatch;  // carries the address its match lacked
    else if (bGroup && msg.nKind == MessageKind::kHello)
        ev.nKind = WsdEvent::kHello;
    else if (bGroup && msg.nKind == MessageKind::kBye)
        ev.nKind = WsdEvent::kBye;
    else {
        ++owner.m_nRefused;
        return;
    }
    if (msg.vecEndpoints.empty()) {
        ++owner.m_nRefused;
        return;
    }
    if (msg.nKind == MessageKind::kBye) {
        for (const WsdEndpoint& ep : msg.vecEndpoints) resolves.Forget(ep.strAddress);
    } else {
        ResolveMissing(msg, from);
    }
    fn(ev);
}

// Endpoints without an address are shown where they answered from until their Resolve is
// answered (or with what an earlier one gave).
void CWsdFinder::Impl::ResolveMissing(WsdMessage& msg, uint32_t from) {
    for (WsdEndpoint& ep : msg.vecEndpoints) {
        if (!ep.strIP.empty()) continue;
        const std::string id = resolves.Fill(ep, from);
        if (id.empty()) continue;
        const std::string resolve = BuildResolve(id, ep.strAddress);
        if (SendDatagramTo(probeSock, resolve.data(), resolve.size(), group) !=
            static_cast<long>(resolve.size()))
            TraceOut("\n wsd resolve not sent, error %d", LastSocketError());
    }
}

CWsdFinder::CWsdFinder() : m_impl(std::make_unique<Impl>(*this)) {}

CWsdFinder::~CWsdFinder() { Stop(); }

int CWsdFinder::Start(const std::wstring& strBindIP, std::function<void(const WsdEvent&)> fn) {
    if (IsRunning() || !fn) return 0;
    in_addr adapter{};
    const std::string ip = WideToOem(strBindIP);
    if (inet_pton(AF_INET, ip.c_str(), &adapter) != 1) return 0;
    StartSockets();
    Impl& m = *m_impl;
    m.group = sockaddr_in{};
    m.group.sin_family = AF_INET;
    m.group.sin_port = htons(WSD_PORT);
    inet_pton(AF_INET, WSD_GROUP, &m.group.sin_addr);
    m.probeSock = OpenProbeSocket(adapter);
    if (m.probeSock == kNoSocket) {
        StopSockets();
        return 0;
    }
    m.groupSock = OpenGroupSocket(adapter, m.group.sin_addr);
    SetReceiveBuffer(m.probeSock, kRecvBufferBytes);
    if (m.groupSock != kNoSocket) SetReceiveBuffer(m.groupSock, kRecvBufferBytes);
    if (m.groupSock == kNoSocket) {
        ++m_nGroupUnbound;
        TraceOut("\n wsd: no announcements on %s (port %u not bound)", ip.c_str(), WSD_PORT);
    }
    m.fn = std::move(fn);
    m.recent.clear();
    m.resolves.Clear();
    m.bStop = false;
    m.bProbeNow = false;
    try {
        m.thread = std::thread(&Impl::Run, &m);
    } catch (const std::system_error&) {
        Stop();
        return 0;
    }
    return 1;
}

void CWsdFinder::Stop() {
    Impl& m = *m_impl;
    if (m.probeSock == kNoSocket) return;
    m.bStop = true;
    m.waiter.Wake();
    if (m.thread.joinable()) m.thread.join();
    CloseSocket(m.probeSock);
    if (m.groupSock != kNoSocket) CloseSocket(m.groupSock);
    m.probeSock = m.groupSock = kNoSocket;
    m.fn = nullptr;
    StopSockets();
}

bool CWsdFinder::IsRunning() const { return m_impl->thread.joinable(); }

void CWsdFinder::ProbeNow() {
    m_impl->bProbeNow = true;
    m_impl->waiter.Wake();
}

}  // namespace zv::wsd
