/*
 * Runs one simulated camera web server for each fleet entry on a single TcpServer, using the
 * camera's index as the listener id. Serve reads the head, copies the camera out of the fleet,
 * applies forced refusals and the silent fault, then answers get_status.cgi, the two upload pages
 * (through HandleUpload) and auto_download_file.cgi, and any other page with 404. Accepted uploads
 * and download orders go through Restart, which stops listening, sends the reply, sleeps restartMs
 * and applies the pending version and DHCP address before listening again. In this file fleet data
 * is read and written only inside m_fleet.With, and Move re-listens when the fleet reports that a
 * camera moved.
 */
#include "web/web_servers.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>

#include "web/md5.h"

namespace camsim {
namespace {

// Reply bodies in the cameras' script-like format: one var assignment per line, each ending in
// CRLF.
const std::string kOk = "var result=\"ok\";\r\n";
const std::string kAuthFailed = "var result=\"Auth Failed\";\r\n";
const std::string kError = "var result=\"error\";\r\n";
const std::string kText = "text/plain";

// shortBytes keeps its default of 164; a camera sets only fault, chunks and delay.
FaultPlan FaultOf(const SimCamera& c) { return {c.webFault, c.faultChunks, c.faultDelayMs}; }

std::string Get(const std::map<std::string, std::string>& m, const std::string& k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
}

}  // namespace

// Trailing non-digits are skipped and kept: "1.2.9b" gives end 5, start 4, n 10, so "1.2.10b".
// Without any digit ".1" is appended ("beta" -> "beta.1"); more than 18 digits could overflow
// stoull, so ".1" is appended then too.
std::string NextVersion(const std::string& v) {
    size_t end = v.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(v[end - 1]))) --end;
    if (end == 0) return v + ".1";
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(v[start - 1]))) --start;
    if (end - start > 18) return v + ".1";  // no number to raise
    unsigned long long n = std::stoull(v.substr(start, end - start)) + 1;
    return v.substr(0, start) + std::to_string(n) + v.substr(end);
}

std::string NextDhcpAddress(const std::string& ip) {
    in_addr a{};
    // A string that is not a dotted IPv4 address is returned unchanged.
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1) return ip;
    uint32_t h = ntohl(a.s_addr);
    uint32_t second = ((h >> 16) & 0xFF) % 254 + 1;  // stays inside 127.1 ... 127.254
    h = (h & 0xFF00FFFF) | (second << 16);
    a.s_addr = htonl(h);
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// Reads and throws away what the peer sends, polling in 20 ms steps so stopping() is rechecked;
// ends on recv 0 (orderly close), on error or hang-up flags, or when poll fails.
void WaitPeerClose(int fd, const std::function<bool()>& stopping) {
    char buf[4096];
    while (!stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) < 0) return;
        if (p.revents && recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0) return;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    }
}

// TcpServer calls Serve with the listener id, which Start and Move set to the camera's fleet
// index.
WebServers::WebServers(Fleet& fleet)
    : m_fleet(fleet), m_server([this](int id, int fd) { Serve(id, fd); }) {}

WebServers::~WebServers() { Stop(); }

bool WebServers::Start() {
    if (!m_server.Start()) return false;
    m_fleet.SetOnMoved([this](size_t index) { Move(index); });
    struct Addr {
        std::string ip;
        uint16_t port;
        bool refuse;
    };
    // Addresses are copied out under With and bound outside it, so no bind runs while the fleet is
    // held.
    std::vector<Addr> addrs = m_fleet.With([](std::vector<SimCamera>& cams) {
        std::vector<Addr> v;
        for (const SimCamera& c : cams) v.push_back({c.ip, c.httpPort, c.webFault == kFaultRefuse});
        return v;
    });
    bool ok = true;
    // A failed bind makes the result false but the loop goes on, so the other cameras still start.
    for (size_t i = 0; i < addrs.size(); ++i)
        if (!addrs[i].refuse && !m_server.Listen(static_cast<int>(i), addrs[i].ip, addrs[i].port))
            ok = false;
    return ok;
}

void WebServers::Stop() {
    // The callback is cleared first, so no Move arrives while or after the server stops.
    m_fleet.SetOnMoved(nullptr);
    m_server.Stop();
}

void WebServers::Move(size_t index) {
    if (m_server.Stopping()) return;
    std::string ip;
    uint16_t port = 0;
    bool refuse = false;
    m_fleet.With([&](std::vector<SimCamera>& cams) {
        ip = cams[index].ip;
        port = cams[index].httpPort;
        refuse = cams[index].webFault == kFaultRefuse;
    });
    // The old listener is only marked here and closed later by the acceptor; the new one is then
    // added under the same id.
    m_server.Unlisten(static_cast<int>(index));
    // An address no interface here has (a camera moved out of reach) leaves it unreachable.
    if (!refuse) m_server.Listen(static_cast<int>(index), ip, port);
}

// Needs user or loginuse in the query; user/pwd are compared even when only loginuse was sent, and
// when loginuse is present loginuse/loginpas must match as well. lowAllowed also admits the
// low-privilege pair, which only get_status.cgi asks for.
bool WebServers::Authorised(const SimCamera& cam, const std::map<std::string, std::string>& q,
                            bool lowAllowed) const {
    auto match = [&](const std::string& u, const std::string& p) {
        return (u == cam.user && p == cam.pwd) ||
               (lowAllowed && u == cam.lowUser && p == cam.lowPwd);
    };
    bool hasUser = q.count("user") || q.count("loginuse");
    return hasUser && match(Get(q, "user"), Get(q, "pwd")) &&
           (!q.count("loginuse") || match(Get(q, "loginuse"), Get(q, "loginpas")));
}

std::string WebServers::StatusBody(const SimCamera& c) const {
    char mac[32];
    // MAC bytes as upper-case hex joined by colons; the other fields go in as they stand.
    std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", c.mac[0], c.mac[1], c.mac[2],
                  c.mac[3], c.mac[4], c.mac[5]);
    return "var alias=\"" + c.name + "\";\r\nvar deviceid=\"" + c.uid + "\";\r\nvar mac=\"" + mac +
           "\";\r\nvar sys_ver=\"" + c.version + "\";\r\nvar app_version=\"" + c.appVersion +
           "\";\r\nvar oem_id=\"" + c.oemId + "\";\r\nvar params_md5=\"" + c.paramsMd5 +
           "\";\r\nvar result=\"ok\";\r\n";
}

void WebServers::Serve(int index, int fd) {
    auto stopping = [this] { return m_server.Stopping(); };
    HttpRequest req;
    // A head that cannot be read gets no answer at all.
    if (!ReadRequestHead(fd, req)) return;
    // A copy, so the rest of the request runs without holding the fleet.
    SimCamera cam = m_fleet.With([&](std::vector<SimCamera>& cams) { return cams[index]; });
    auto q = ParseQuery(req.query, cam.decodesQuery);
    // Drops the first character of the path: "/get_status.cgi" -> "get_status.cgi".
    std::string cgi = req.path.empty() ? "" : req.path.substr(1);
    FaultPlan fault = FaultOf(cam);
    // With faultCgi set, the fault and the forced status apply to that one page only; other pages
    // get a plain reply.
    if (!cam.faultCgi.empty() && cam.faultCgi != cgi) fault = FaultPlan{};
    auto upload = cgi == "upgrade_firmware.cgi" || cgi == "upgrade_htmls.cgi";
    bool forced = cam.faultCgi.empty() || cam.faultCgi == cgi;
    // A nonzero status refuses the request before any page logic runs.
    if (int refusal = RefusalStatus(req, cam.strictHost, forced ? cam.httpStatus : 0)) {
        SendReply(fd, refusal, "text/html", ErrorPage(refusal), fault, stopping);
        // The answer ends the connection's sending side; an upload's body stays unread, so
        // the client has to notice the answer and stop.
        shutdown(fd, SHUT_WR);
        WaitPeerHangUp(fd, stopping);
        return;
    }
    if (fault.fault == kFaultSilent) {
        // Takes the request (an upload's whole body too), then neither acts nor answers.
        uint64_t n = 0;
        // Only an upload with a valid Content-Length has its body drained here.
        if (upload && ParseContentLength(req.headers["content-length"], n))
            ReadBody(fd, req, n, [](const char*, size_t) {});
        WaitPeerClose(fd, stopping);
        return;
    }
    bool restart = false;
    std::string body;
    int status = 200;
    if (cgi == "get_status.cgi") {
        body = Authorised(cam, q, true) ? StatusBody(cam) : kAuthFailed;
    } else if (upload) {
        HandleUpload(index, fd, req, cgi, Authorised(cam, q, false), fault);
        return;
    } else if (cgi == "auto_download_file.cgi") {
        // A refusalText answers an authorised order with that text, and no order is stored and no
        // restart follows.
        if (Authorised(cam, q, false) && !cam.refusalText.empty()) {
            body = cam.refusalText;
        } else if (Authorised(cam, q, false)) {
            std::string order = "server=" + Get(q, "server") + "&port=" + Get(q, "port") +
                                "&file=" + Get(q, "file");
            // The order is kept on the fleet entry; a version already pending from an earlier
            // order is kept, not raised again.
            m_fleet.With([&](std::vector<SimCamera>& cams) {
                cams[index].downloadOrders.push_back(order);
                if (cams[index].newVersion.empty())
                    cams[index].newVersion = NextVersion(cams[index].version);
            });
            body = kOk;
            restart = true;
        } else {
            body = kAuthFailed;
        }
    } else {
        status = 404;
        body = ErrorPage(404);
    }
    auto reply = [&] {
        // A 200 answer is text/plain, an error page text/html.
        SendReply(fd, status, status == 200 ? kText : "text/html", body, fault, stopping);
    };
    // For an accepted order the reply is sent from inside Restart, once the listener is down.
    if (restart)
        Restart(index, reply);
    else
        reply();
}

void WebServers::HandleUpload(int index, int fd, HttpRequest& req, const std::string& cgi,
                              bool authOk, const FaultPlan& fault) {
    auto stopping = [this] { return m_server.Stopping(); };
    SimCamera cam = m_fleet.With([&](std::vector<SimCamera>& cams) { return cams[index]; });
    UploadBody upload;
    // The body is read before authorisation is judged, so even a refused upload is taken whole; a
    // malformed or short body gets the error text.
    if (!ReadUploadBody(fd, req, cam.readBytesPerSec, upload)) {
        SendReply(fd, 200, kText, kError, fault, stopping);
        return;
    }
    // Without authorisation the answer is Auth Failed, with a refusalText it is that text; in both
    // cases no upload is recorded.
    if (!authOk || !cam.refusalText.empty()) {
        SendReply(fd, 200, kText, authOk ? cam.refusalText : kAuthFailed, fault, stopping);
        return;
    }
    const std::string& partHead = upload.partHead;
    std::string name;
    // f + 10 skips the 10 characters of filename="; without a closing quote the rest of the part
    // head is taken as the name.
    if (size_t f = partHead.find("filename=\""); f != std::string::npos) {
        size_t e = partHead.find('"', f + 10);
        name = partHead.substr(f + 10, e == std::string::npos ? e : e - f - 10);
    }
    m_fleet.With([&](std::vector<SimCamera>& cams) {
        SimCamera& c = cams[index];
        c.uploadCgi = cgi;
        c.uploadName = name;
        c.uploadSize = upload.fileLen;
        c.uploadMd5 = upload.md5;
        c.uploadContentMd5 = req.headers["content-md5"];
        // Each page raises only its own version, and only when none is pending.
        if (cgi == "upgrade_firmware.cgi" && c.newVersion.empty())
            c.newVersion = NextVersion(c.version);
        if (cgi == "upgrade_htmls.cgi" && c.newAppVersion.empty())
            c.newAppVersion = NextVersion(c.appVersion);
    });
    Restart(index, [&] { SendReply(fd, 200, kText, kOk, fault, stopping); });
}

void WebServers::Restart(int index, const std::function<void()>& reply) {
    int ms = 0;
    bool wasSilent = false;
    m_fleet.With([&](std::vector<SimCamera>& cams) {
        SimCamera& c = cams[index];
        ms = c.restartMs;
        wasSilent = c.silent;
        c.silent = true;  // a restarting camera answers no search either
        ++c.restarts;
    });
    // Down before the answer leaves: whoever has read it finds the camera gone.
    m_server.Unlisten(index);
    reply();
    // go is false when stopping cut the sleep short; the version and address still change, but no
    // listener comes back and silent stays set.
    bool go = SleepUnlessStopping(ms, [this] { return m_server.Stopping(); });
    std::string ip;
    uint16_t port = 0;
    m_fleet.With([&](std::vector<SimCamera>& cams) {
        SimCamera& c = cams[index];
        // Pending versions replace the current ones and are cleared, so the next upgrade raises
        // from the new value.
        if (!c.newVersion.empty()) c.version = c.newVersion;
        if (!c.newAppVersion.empty()) c.appVersion = c.newAppVersion;
        c.newVersion.clear();
        c.newAppVersion.clear();
        if (c.dhcp) {
            // A preset dhcpNextIp wins; otherwise the second address byte is raised.
            c.ip = c.dhcpNextIp.empty() ? NextDhcpAddress(c.ip) : c.dhcpNextIp;
            m_fleet.NoteAddress(c);
        }
        ip = c.ip;
        port = c.httpPort;
    });
    if (!go) return;
    // Listens again under the same index, at the address the camera now has.
    m_server.Listen(index, ip, port);
    // Searchable again only once the web server is back, so "not silent" means "serving".
    m_fleet.With([&](std::vector<SimCamera>& cams) { cams[index].silent = wasSilent; });
}

}  // namespace camsim
