#include "discovery/search_engine.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "base/clock.h"
#include "base/socket_io.h"
#include "base/text_conv.h"
#include "diag/trace.h"
#include "discovery/adapter_link.h"
#include "discovery/datagrams.h"

namespace {

// Safety net only: the listener is woken explicitly whenever it must look again.
constexpr int kWaitSafetyMs = 30000;

// When a wake-up found more than one reply waiting, a burst is arriving: the listener
// lets it gather this long before it looks again, so a fleet's replies cost a wake-up and
// a receive call per batch, not per one or two datagrams. Replies that come one at a time
// are still handled at once. Short, as the last reply of a burst may wait that long.
constexpr auto kBurstGather = std::chrono::microseconds(250);

}  // namespace

COstrel::COstrel()
    : m_waiter(std::make_unique<zv::CSocketWaiter>()), m_batch(std::make_unique<DatagramBatch>()) {}

COstrel::~COstrel() {
    // The owner stops the listener first; a thread still held here would end the process.
    if (m_hThread.joinable()) CloseListenThread();
}

void COstrel::SetBindIPAddr(const std::wstring& strIP) {
    m_strBindIP = strIP;
    TraceOut("\n SetBindIPAddr ip=%s", zv::WideToOem(strIP).c_str());
}

void COstrel::WakeListener() { m_waiter->Wake(); }

void COstrel::CloseSocketLocked() {
    m_bSockInit = 0;
    m_fdRead = zv::kNoSocket;
    WakeListener();
    // The listener marks itself in its wait before it re-checks m_bSockInit, so once
    // it is seen out of it, it cannot enter again with this descriptor.
    while (m_bInWait.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    zv::socket_t s = m_sock.exchange(zv::kNoSocket);
    if (s != zv::kNoSocket) zv::CloseSocket(s);
}

void COstrel::DropSocket() {
    std::lock_guard<std::mutex> lk(m_sockMu);
    CloseSocketLocked();
}

int COstrel::initsocket() {
    std::lock_guard<std::mutex> lk(m_sockMu);
    if (m_sock != zv::kNoSocket) CloseSocketLocked();

    zv::socket_t s = zv::OpenUdpSocket();
    if (s == zv::kNoSocket) return 0;
    zv::SetSocketOption(s, SOL_SOCKET, SO_BROADCAST, 1);
    zv::SetReceiveBuffer(s, m_nRecvBufferBytes);
    zv::SetSocketTimeoutMs(s, SO_SNDTIMEO, 2000);
    zv::SetSocketTimeoutMs(s, SO_RCVTIMEO, 1000);

    std::string ip = zv::WideToOem(m_strBindIP);
    if (ip.size() > 63) ip.resize(63);
    TraceOut("\n inet_addr ip=%s, nRandPort=%d", ip.c_str(), DISCOVERY_PC_PORT);

    in_addr addr{};
    addr.s_addr = inet_addr(ip.c_str());
    // A text that is no address parses as INADDR_NONE, which this system would let a
    // socket bind to (it is the broadcast address): refuse it, so that no adapter
    // address means no socket, as on every platform.
    AdapterLink link;
    FindAdapterLink(addr, link);
    bool parsed = addr.s_addr != INADDR_NONE;
    if (!parsed || (BindAdapterSocket(s, link, DISCOVERY_PC_PORT) != 0 &&
                    BindAdapterSocket(s, link, 0) != 0)) {
        zv::CloseSocket(s);
        return 0;
    }

    m_link = link;
    m_addrDest = sockaddr_in{};
    m_addrDest.sin_family = AF_INET;
    m_addrDest.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    m_addrDest.sin_port = htons(DISCOVERY_CAMERA_PORT);
    m_sock = s;
    m_fdRead = s;
    m_bSockInit = 1;
    WakeListener();
    TraceOut("\n initsocket");
    return 1;
}

void COstrel::uninitsocket() {
    DropSocket();
    TraceOut("\n uninitsocket");
}

int COstrel::SendDatagram(const uint8_t* data, size_t len) {
    std::lock_guard<std::mutex> lk(m_sockMu);
    zv::socket_t s = m_sock;
    if (s == zv::kNoSocket) return 0;
    size_t sent = 0;
    while (sent < len) {
        int r = SendOnAdapter(s, m_link, data + sent, len - sent, m_addrDest);
        if (r < 0) return 0;
        sent += static_cast<size_t>(r);
    }
    return 1;
}

int COstrel::SendSearch() {
    uint8_t buf[SEARCH_REQ_SIZE];
    return SendDatagram(buf, BuildSearchRequest(buf));
}

int COstrel::SendSetParams(const CameraParams& params) {
    uint8_t buf[SET_REQ_SIZE];
    return SendDatagram(buf, BuildSetRequest(params, buf));
}

int COstrel::SearchOnce() {
    if (m_bSearchOk == 0) {
        if (!initsocket()) {
            DropSocket();
            m_bSearchOk = 0;
            TraceOut("\n uninitsocket");
            return 1;
        }
        if (!SendSearch()) {
            m_bSearchOk = 0;
            uninitsocket();
            return 2;
        }
    } else if (!SendSearch()) {
        DropSocket();
        m_bSearchOk = 0;
        TraceOut("\n uninitsocket");
        return 2;
    }
    m_bSearchOk = 1;
    return 0;
}

int COstrel::OpenListenThread(SearchCallback pfnCallback, void* pUser) {
    if (m_hThread.joinable()) return 0;  // one listener per engine
    m_pfnCallback = pfnCallback;
    m_pUser = pUser;
    m_bStop = 0;
    try {
        m_hThread = std::thread(ListenThread, this);
    } catch (const std::system_error&) {
        return 0;
    }
    return 1;
}

void COstrel::ListenThread(COstrel* self) {
    while (self->m_bStop == 0) self->ListenOnce();
    TraceOut("\n break listen thread");
    TraceOut("\n exit listen thread");
}

void COstrel::ListenOnce() {
    ++m_nListenTurns;
    m_bInWait = true;
    zv::socket_t s = m_fdRead;
    if (m_bStop != 0) {
        m_bInWait = false;
        return;
    }
    if (m_bSockInit == 0 || s == zv::kNoSocket) {
        m_bInWait = false;
        // No socket yet (or binding keeps failing): sleep until initsocket or a stop
        // wakes the listener; the limit is a safety net only.
        m_waiter->Wait(zv::kNoSocket, kWaitSafetyMs);
        return;
    }
    // Blocks until a reply is pending or someone wakes us (stop, socket change): no
    // time-slice polling while nothing happens.
    int r = m_waiter->Wait(s, kWaitSafetyMs);
    int nTaken = 0;
    if (r & (zv::CSocketWaiter::kError | zv::CSocketWaiter::kClosed))
        TraceOut("\n select error");
    else if (r & zv::CSocketWaiter::kReadable)
        nTaken = HandleReadable(s);
    m_bInWait = false;
    if (nTaken > 1 && m_bStop == 0) std::this_thread::sleep_for(kBurstGather);
}

int COstrel::HandleReadable(zv::socket_t s) {
    DatagramBatch& batch = *m_batch;
    int nTaken = 0;
    // Everything queued, a batch per call, so a burst costs a call per batch, not three
    // per datagram. A stop or a socket change ends it between batches.
    for (;;) {
        int n = ReceiveBatch(s, m_link, batch);
        if (n < 0) {
            TraceOut("\n recvfrom nRet=%d", -1);  // the failed call took the error off
            return nTaken;
        }
        nTaken += n;
        SearchCallback cb = m_pfnCallback.load();
        void* user = m_pUser.load();
        for (int i = 0; i < n; ++i) {
            const int len = batch.len[i];
            if (len > static_cast<int>(DISCOVERY_RECV_BUFFER)) {
                TraceOut("\n recvfrom nRet=%d", -1);
                continue;
            }
            // A zero-length datagram is consumed and carries nothing; one for another
            // adapter is not ours.
            if (len <= 0 || !batch.ours[i]) continue;
            HandleReplyDatagram(batch.buf[i], static_cast<size_t>(len), cb, user);
        }
        if (n < DatagramBatch::kMax || m_bStop != 0 || m_bSockInit == 0) return nTaken;
    }
}

void COstrel::CloseListenThread() {
    if (m_hThread.joinable()) {
        m_bStop = 1;
        WakeListener();  // ends its wait at once: no fixed delay before the join
        m_hThread.join();
    }
    TraceOut("\n CloseListenThread");
    DropSocket();
    TraceOut("\n uninitsocket");
    m_pfnCallback = nullptr;
    m_bSearchOk = 0;
    m_bStop = 0;
}
