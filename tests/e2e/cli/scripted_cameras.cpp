/*
 * A UDP responder that plays scripted cameras on the discovery port. One thread does everything:
 * it sends queued answers whose time has come, then waits up to 10 ms for a datagram. A search is
 * answered at once with every camera's block. A settings request queues each answer in the script
 * of the named camera, and of every camera with bAnswersAll, at its own delay, so late, repeated
 * or foreign answers need no timers. Start must be called after construction. The destructor stops
 * and joins that thread before the socket is closed.
 */
#include "scripted_cameras.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "base/text_conv.h"
#include "camlist/camera_list.h"

namespace {

// Steady clock, so due times are not moved by changes to the wall clock.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Layout: magic low byte first, command low byte first, then the raw CameraParams at offset 4,
// with zeros up to nSize. nSize must be at least 4 + sizeof(CameraParams).
std::vector<uint8_t> Datagram(uint16_t nCmd, const CameraParams& p, size_t nSize) {
    std::vector<uint8_t> b(nSize, 0);
    b[0] = static_cast<uint8_t>(DISCOVERY_MAGIC);
    b[1] = static_cast<uint8_t>(DISCOVERY_MAGIC >> 8);
    b[2] = static_cast<uint8_t>(nCmd);
    b[3] = static_cast<uint8_t>(nCmd >> 8);
    std::memcpy(b.data() + 4, &p, sizeof p);
    return b;
}

}  // namespace

// Example: byLast 7 gives UID "SCRIPT07" and MAC 02:00:00:00:5C:07. The strings are copied with
// strcpy, so they must fit the fixed fields.
ScriptedCamera MakeScripted(uint8_t byLast, const std::string& strIP, const std::string& strMask) {
    ScriptedCamera c;
    CameraParams& p = c.params;
    std::strcpy(p.szIP, strIP.c_str());
    std::strcpy(p.szMask, strMask.c_str());
    std::strcpy(p.szUid, ("SCRIPT0" + std::to_string(byLast)).c_str());
    std::strcpy(p.szVersion, "1.2.3.4");
    const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x5C, byLast};
    std::memcpy(p.byMacAddr, mac, 6);
    p.nHttpPort = 80;
    p.bDhcp = 0;
    return c;
}

std::string MacOf(const ScriptedCamera& cam) {
    return zv::WideToUtf8(MacText(cam.params.byMacAddr));
}

// The stop flag is set and the thread joined before the socket closes, so Run never polls or sends
// on a closed descriptor.
CScriptedCameras::~CScriptedCameras() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_sock >= 0) close(m_sock);
}

bool CScriptedCameras::Start() {
    // m_nRequests has room for eight cameras. More than that is refused before anything is bound.
    if (m_vecCams.size() > std::size(m_nRequests)) return false;
    m_sock = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    // SO_REUSEADDR lets this socket bind the same port as the fleet's responder. The address stays
    // zero, so it listens on every address.
    setsockopt(m_sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(DISCOVERY_CAMERA_PORT);
    // On failure m_sock stays open and is closed by the destructor. No thread is started.
    if (bind(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Answers go out only between polls, so a delay is honoured within about 10 ms.
void CScriptedCameras::Run() {
    while (!m_bStop) {
        const int64_t now = NowMs();
        // i is not advanced after an erase, because the next entry has moved into slot i.
        for (size_t i = 0; i < m_vecDue.size();) {
            if (m_vecDue[i].nAtMs > now) {
                ++i;
                continue;
            }
            const Due& d = m_vecDue[i];
            sendto(m_sock, d.bytes.data(), d.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(d.to.data()), d.to.size());
            m_vecDue.erase(m_vecDue.begin() + static_cast<long>(i));
        }
        pollfd fd{m_sock, POLLIN, 0};
        // A timeout or error loops back, so the stop flag and due answers are checked at least
        // every 10 ms.
        if (poll(&fd, 1, 10) <= 0) continue;
        uint8_t buf[1024];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n > 0) OnDatagram(buf, static_cast<size_t>(n), &from, len);
    }
}

void CScriptedCameras::OnDatagram(const uint8_t* data, size_t len, const void* from,
                                  unsigned fromLen) {
    // The sender's sockaddr bytes are kept so each answer goes back to whoever asked.
    const uint8_t* f = static_cast<const uint8_t*>(from);
    std::vector<uint8_t> to(f, f + fromLen);
    const int64_t now = NowMs();
    const uint16_t nCmd = static_cast<uint16_t>(data[2] | data[3] << 8);
    // Only a datagram of exactly the search size counts as a search. Each camera's response is due
    // now.
    if (len == SEARCH_REQ_SIZE && nCmd == CMD_SEARCH_REQ) {
        for (const ScriptedCamera& c : m_vecCams)
            m_vecDue.push_back({now, Datagram(CMD_SEARCH_RESP, c.params, SEARCH_RESP_SIZE), to});
        return;
    }
    if (len < SET_REQ_SIZE || nCmd != CMD_SET_REQ) return;
    for (size_t i = 0; i < m_vecCams.size(); ++i) {
        // The request's MAC sits at the same offset as in an answer block: 4 plus its offset in
        // CameraParams.
        const bool bOurs = std::memcmp(data + 4 + offsetof(CameraParams, byMacAddr),
                                       m_vecCams[i].params.byMacAddr, 6) == 0;
        // A camera with bAnswersAll answers every request but counts only the requests that name
        // it.
        if (!bOurs && !m_vecCams[i].bAnswersAll) continue;
        if (bOurs) ++m_nRequests[i];
        for (const ScriptedAnswer& a : m_vecCams[i].answers) {
            std::vector<uint8_t> b =
                Datagram(CMD_SET_RESP, m_vecCams[a.nFrom].params, SET_RESP_SIZE);
            // The result code follows the parameter block directly.
            std::memcpy(b.data() + 4 + sizeof(CameraParams), &a.nCode, sizeof a.nCode);
            m_vecDue.push_back({now + a.nDelayMs, std::move(b), to});
        }
    }
}
