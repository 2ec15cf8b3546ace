/*
 * Answers discovery datagrams for every camera of a shared fleet from one UDP socket, with one
 * thread receiving and one sending. The receive thread checks the magic and hands search and
 * settings requests to handlers that build replies from the fleet's cameras and push them, stamped
 * with a due time and a sequence number, into a priority queue guarded by m_mu. The send thread
 * takes due replies in batches and sends them with sendmmsg, each with packet info naming its
 * source address and interface where one is set. Stop joins both threads, closes the socket and
 * drops queued replies.
 */
#include "camsim/discovery_responder.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

#include "base/fixed_field.h"
#include "base/packet_info_posix.h"
#include "camsim/responder_socket.h"

namespace camsim {
namespace {

constexpr size_t kBatch = 256;  // datagrams per sendmmsg

// Writes the 4-byte header little-endian, magic then command: command 0x0901 becomes bytes 01 09
// at offsets 2 and 3.
void PutHeader(uint8_t* p, uint16_t cmd, uint16_t magic = DISCOVERY_MAGIC) {
    p[0] = static_cast<uint8_t>(magic);
    p[1] = static_cast<uint8_t>(magic >> 8);
    p[2] = static_cast<uint8_t>(cmd);
    p[3] = static_cast<uint8_t>(cmd >> 8);
}

// Lays out a search reply as header, then the camera's parameters at offset 4, then the camera's
// extra bytes right after them; whatever is left of SEARCH_RESP_SIZE stays zero.
std::vector<uint8_t> SearchReplyOf(const SimCamera& cam) {
    std::vector<uint8_t> b(SEARCH_RESP_SIZE, 0);
    PutHeader(b.data(), CMD_SEARCH_RESP);
    CameraParams p = ParamsOf(cam);
    std::memcpy(b.data() + 4, &p, sizeof p);
    std::memcpy(b.data() + 4 + sizeof p, cam.extra.data(), cam.extra.size());
    return b;
}

// Applies the editable fields of a settings block to the camera.
void Apply(SimCamera& cam, const CameraParams& p, const uint8_t* block) {
    cam.ip = zv::FieldText(p.szIP);
    cam.mask = zv::FieldText(p.szMask);
    cam.gateway = zv::FieldText(p.szGateway);
    cam.dns1 = zv::FieldText(p.szDns1);
    cam.dns2 = zv::FieldText(p.szDns2);
    cam.httpPort = p.nHttpPort;
    cam.name = zv::FieldText(p.szName);
    cam.dhcp = p.bDhcp;
    cam.reserved1 = p.byReserved1;
    std::memcpy(cam.reserved2.data(), p.byReserved2, cam.reserved2.size());
    cam.lastSetBlock.assign(block, block + sizeof(CameraParams));
}

}  // namespace

DiscoveryResponder::DiscoveryResponder(Fleet& fleet) : m_fleet(fleet) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

void DiscoveryResponder::SetFaults(const ResponderFaults& faults) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_faults = faults;
}

// A second Start while running returns 0 without touching the socket. The forced 8 MiB buffers
// need network-admin rights on Linux, and their results are not checked, so without those rights
// the system's sizes stay.
int DiscoveryResponder::Start(const std::string& bindIp, uint16_t port) {
    if (m_sock >= 0) return 0;
    int s = OpenResponderSocket(AddrOf(bindIp), port);
    if (s < 0) return 0;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    int buf = 8 * 1024 * 1024;
    setsockopt(s, SOL_SOCKET, SO_SNDBUFFORCE, &buf, sizeof buf);
    setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &buf, sizeof buf);
    m_sock = s;
    m_bStop = false;
    m_recvThread = std::thread(&DiscoveryResponder::ReceiveLoop, this);
    m_sendThread = std::thread(&DiscoveryResponder::SendLoop, this);
    return 1;
}

// Both the socket wait and the condition variable are woken so each thread sees m_bStop; the
// socket is closed only after both have joined, since the receive thread reads it until then.
void DiscoveryResponder::Stop() {
    if (m_sock < 0) return;
    m_bStop = true;
    m_wait.Wake();
    m_cv.notify_all();
    m_recvThread.join();
    m_sendThread.join();
    ::close(m_sock);
    m_sock = -1;
    std::lock_guard<std::mutex> lk(m_mu);
    m_queue = {};
}

void DiscoveryResponder::ReceiveLoop() {
    std::vector<uint8_t> buf(65536);
    while (!m_bStop) {
        // The wait has no timeout; a failed wait or a Stop only loops back to test m_bStop.
        if (!m_wait.Wait(m_sock, -1) || m_bStop) continue;
        sockaddr_in from{};
        in_pktinfo info{};
        // Non-blocking receive: a wake without a datagram gives n < 0, which is skipped. The
        // packet info supplies the interface the request arrived on.
        long n = zv::ReceiveWithPacketInfo(m_sock, buf.data(), buf.size(), MSG_DONTWAIT, from,
                                           info);
        if (n < 0) continue;
        OnDatagram(buf.data(), static_cast<size_t>(n),
                   RouteTo(from, static_cast<unsigned>(info.ipi_ifindex)));
    }
}

DiscoveryResponder::Route DiscoveryResponder::RouteTo(const sockaddr_in& from,
                                                      unsigned ifindex) const {
    Route r{from, 0};
    if (!m_bUnicast) {
        r.to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        r.ifindex = ifindex;
    }
    return r;
}

void DiscoveryResponder::OnDatagram(const uint8_t* data, size_t len, const Route& back) {
    // Datagrams shorter than a header or without the magic bytes 0x44 0x48 are ignored, as are
    // commands other than search and settings requests.
    if (len < 4 || data[0] != 0x44 || data[1] != 0x48) return;
    uint16_t cmd = static_cast<uint16_t>(data[2] | (data[3] << 8));
    if (cmd == CMD_SEARCH_REQ)
        OnSearch(back);
    else if (cmd == CMD_SET_REQ)
        OnSetRequest(data, len, back);
}

void DiscoveryResponder::OnSearch(const Route& back) {
    // Fault datagrams are queued first and due at time 0, so they sort ahead of every camera reply
    // to this search.
    ++m_nSearches;
    SendFaults(back);
    int64_t now = NowUs();
    std::vector<Pending> items = m_fleet.With([&](std::vector<SimCamera>& cams) {
        std::vector<Pending> out;
        out.reserve(cams.size());
        for (const SimCamera& c : cams) {
            if (c.silent) continue;
            // Each reply is due now plus the camera's delay and carries the camera's address as
            // its source, so one socket speaks for the whole fleet.
            out.push_back({now + int64_t{c.replyDelayMs} * 1000, 0, AddrOf(c.ip), back.to,
                           back.ifindex, SearchReplyOf(c)});
        }
        return out;
    });
    Queue(std::move(items));
}

void DiscoveryResponder::OnSetRequest(const uint8_t* data, size_t len, const Route& back) {
    ++m_nSets;
    if (len < SET_REQ_SIZE) return;
    CameraParams req;
    std::memcpy(&req, data + 4, sizeof req);
    std::string uid = zv::FieldText(req.szUid);
    std::string user = zv::FieldText(req.szUser);
    std::string pwd = zv::FieldText(req.szPwd);

    std::vector<size_t> moved;
    std::vector<Pending> items = m_fleet.With([&](std::vector<SimCamera>& cams) {
        std::vector<Pending> out;
        for (size_t i = 0; i < cams.size(); ++i) {
            SimCamera& c = cams[i];
            // A camera answers only when both MAC and UID match and it is not silent; several
            // cameras sharing MAC and UID each answer.
            if (c.silent || std::memcmp(c.mac.data(), req.byMacAddr, 6) != 0 || c.uid != uid)
                continue;
            in_addr src = AddrOf(c.ip);  // answers from where it was asked
            int32_t result = SET_RESULT_BAD_AUTH;
            // Admin credentials succeed and change the camera unless ignoreSettings is set; the
            // low-rights account gets NO_RIGHT with nothing changed; anything else gets BAD_AUTH.
            if (user == c.user && pwd == c.pwd) {
                if (!c.ignoreSettings) {
                    std::string ip = c.ip;
                    uint16_t port = c.httpPort;
                    Apply(c, req, data + 4);
                    m_fleet.NoteAddress(c);
                    if (c.ip != ip || c.httpPort != port) moved.push_back(i);
                }
                result = SET_RESULT_OK;
            } else if (user == c.lowUser && pwd == c.lowPwd) {
                result = SET_RESULT_NO_RIGHT;
            }
            std::vector<uint8_t> b(SET_RESP_SIZE, 0);
            PutHeader(b.data(), CMD_SET_RESP);
            CameraParams now = ParamsOf(c);
            std::memcpy(b.data() + 4, &now, sizeof now);
            std::memcpy(b.data() + 4 + sizeof now, &result, sizeof result);
            out.push_back({NowUs(), 0, src, back.to, back.ifindex, std::move(b)});
        }
        return out;
    });
    // The web server is at its new place before the answer leaves.
    for (size_t i : moved) m_fleet.NoteMoved(i);
    Queue(std::move(items));
}

void DiscoveryResponder::SendFaults(const Route& back) {
    ResponderFaults f;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        f = m_faults;
    }
    // A fixed seed makes the garbage follow the same sequence from run to run in each thread that
    // calls this.
    static thread_local std::mt19937 rng(12345);
    std::vector<Pending> items;
    in_addr src{};
    src.s_addr = htonl(INADDR_ANY);
    auto add = [&](std::vector<uint8_t> b) {
        items.push_back({0, 0, src, back.to, back.ifindex, std::move(b)});
    };
    for (int i = 0; i < f.foreignMagic; ++i) {
        std::vector<uint8_t> b(SEARCH_RESP_SIZE, 0x11);
        // Magic 0x4845 differs from the expected 0x4844 only in the low, first-sent byte.
        PutHeader(b.data(), CMD_SEARCH_RESP, 0x4845);
        add(std::move(b));
    }
    for (int i = 0; i < f.unknownCommand; ++i) {
        std::vector<uint8_t> b(SEARCH_RESP_SIZE, 0x22);
        PutHeader(b.data(), 0x0901);
        add(std::move(b));
    }
    for (int i = 0; i < f.shortReplies; ++i) {
        std::vector<uint8_t> b(40, 0x33);
        PutHeader(b.data(), CMD_SEARCH_RESP);
        add(std::move(b));
    }
    for (int i = 0; i < f.zeroLength; ++i) add({});
    for (int i = 0; i < f.garbage; ++i) {
        std::vector<uint8_t> b(rng() % 1501);
        for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
        add(std::move(b));
    }
    Queue(std::move(items));
}

void DiscoveryResponder::Queue(std::vector<Pending>&& items) {
    if (items.empty()) return;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        for (Pending& p : items) {
            // Sequence numbers are handed out under the lock, so replies with equal due times
            // leave in the order they were queued.
            p.seq = m_seq++;
            m_queue.push(std::move(p));
        }
    }
    m_cv.notify_one();
}

void DiscoveryResponder::SendLoop() {
    std::vector<Pending> batch;
    while (!m_bStop) {
        {
            std::unique_lock<std::mutex> lk(m_mu);
            if (m_queue.empty()) {
                // After any wait the loop starts over, so Stop, a newly queued earlier item or a
                // spurious wake is rechecked against the top.
                m_cv.wait(lk, [&] { return m_bStop || !m_queue.empty(); });
                continue;
            }
            int64_t wait = m_queue.top().dueUs - NowUs();
            if (wait > 0) {
                m_cv.wait_for(lk, std::chrono::microseconds(wait));
                continue;
            }
            int64_t now = NowUs();
            // Up to kBatch replies that are already due are taken; sending happens outside the
            // lock so the receive thread can keep queueing.
            while (!m_queue.empty() && batch.size() < kBatch && m_queue.top().dueUs <= now) {
                // top() is const, so the element is cast to move its bytes out; pop still orders
                // by dueUs and seq, which the move leaves intact.
                batch.push_back(std::move(const_cast<Pending&>(m_queue.top())));
                m_queue.pop();
            }
        }
        SendBatch(batch);
        batch.clear();
    }
}

void DiscoveryResponder::SendBatch(std::vector<Pending>& batch) {
    const size_t n = batch.size();
    std::vector<mmsghdr> msgs(n);
    std::vector<iovec> iovs(n);
    // Records for sendmmsg, each aligned as a cmsghdr.
    std::vector<cmsghdr> ctl((n * zv::kPacketInfoSpace + sizeof(cmsghdr) - 1) / sizeof(cmsghdr));
    // Message i's control data starts at byte i*kPacketInfoSpace of this buffer, which was rounded
    // up to whole cmsghdr units.
    auto* ctlBytes = reinterpret_cast<uint8_t*>(ctl.data());
    for (size_t i = 0; i < n; ++i) {
        Pending& p = batch[i];
        iovs[i] = {p.bytes.data(), p.bytes.size()};
        msghdr& h = msgs[i].msg_hdr;
        h = {};
        h.msg_name = &p.to;
        h.msg_namelen = sizeof p.to;
        h.msg_iov = &iovs[i];
        h.msg_iovlen = 1;
        // Packet info is attached only when a source address or interface is set; fault datagrams
        // sent unicast have neither and go out with the system's choices.
        if (p.from.s_addr != htonl(INADDR_ANY) || p.ifindex != 0)
            zv::AttachPacketInfo(h, ctlBytes + i * zv::kPacketInfoSpace, p.ifindex, p.from);
    }
    size_t done = 0;
    while (done < n) {
        // sendmmsg reports how many messages from done onward went out; the rest are retried from
        // there.
        int r = ::sendmmsg(m_sock, msgs.data() + done, static_cast<unsigned>(n - done), 0);
        if (r > 0) {
            done += static_cast<size_t>(r);
            m_nSent += static_cast<uint64_t>(r);
            continue;
        }
        if (errno == EAGAIN || errno == ENOBUFS || errno == EINTR) continue;
        // This one cannot go out from its own address (a camera re-addressed to one no
        // interface carries, without the right to send from any): let the system pick
        // the source, still out of the same interface.
        msghdr& h = msgs[done].msg_hdr;
        if (h.msg_control) {
            in_addr any{};
            any.s_addr = htonl(INADDR_ANY);
            zv::AttachPacketInfo(h, static_cast<uint8_t*>(h.msg_control), batch[done].ifindex, any);
        }
        if (::sendmsg(m_sock, &h, 0) >= 0)
            ++m_nSent;
        else
            ++m_nSendErrors;
        // The failing message is passed over whether or not the retry worked, so one bad reply
        // never stalls the rest of the batch.
        ++done;
    }
}

}  // namespace camsim
