/*
 * Serves the firmware catalogue through one TcpServer listener. Entries, the fault plan and the
 * refusal settings live under m_mu; the setters may run at any time, and Serve copies what a
 * request needs under the lock and replies outside it. AddFleet builds one entry for each distinct
 * version in a fleet.
 */
#include "web/catalogue_server.h"

#include <set>

#include "web/web_servers.h"

namespace camsim {

CatalogueServer::CatalogueServer(std::string ip, uint16_t port)
    : m_ip(std::move(ip)), m_port(port), m_server([this](int, int fd) { Serve(fd); }) {}

CatalogueServer::~CatalogueServer() { Stop(); }

void CatalogueServer::AddEntry(const std::string& version, const std::string& name,
                               const std::string& server, const std::string& file, bool bareKeys) {
    auto key = [bareKeys](const char* k) {
        return bareKeys ? std::string(k) : "\"" + std::string(k) + "\"";
    };
    // Every entry reports the same size constant, whatever the version.
    SetRawEntry(version, "{" + key("name") + ":\"" + name + "\"," + key("download_server") + ":\"" +
                             server + "\"," + key("download_file") + ":\"" + file + "\"," +
                             key("size") + ":4194304}");
}

void CatalogueServer::SetRawEntry(const std::string& version, const std::string& text) {
    std::lock_guard<std::mutex> lk(m_mu);
    // A later entry for the same version replaces the earlier one.
    m_entries[version] = text;
}

void CatalogueServer::AddFleet(Fleet& fleet) {
    // The set removes duplicates and sorts, so entries alternate in version order: for versions
    // 1.0, 1.1 and 2.0 the keys are quoted, bare, quoted.
    std::set<std::string> versions = fleet.With([](std::vector<SimCamera>& cams) {
        std::set<std::string> v;
        for (const SimCamera& c : cams) v.insert(c.version);
        return v;
    });
    bool bare = false;
    for (const std::string& v : versions) {
        std::string next = NextVersion(v);
        AddEntry(v, next, m_ip, "/firmware/" + next + ".bin", bare);
        bare = !bare;
    }
}

void CatalogueServer::SetFault(int fault, int chunks, int delayMs, int shortBytes) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_fault = {fault, chunks, delayMs, shortBytes};
}

void CatalogueServer::SetRefusal(bool strictHost, int status) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_strictHost = strictHost;
    m_status = status;
}

bool CatalogueServer::Start() {
    bool refuse;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // The refuse fault is read at Start, so SetFault must come first. The server then runs
        // with no listener, and connections to the port find nothing.
        refuse = m_fault.fault == kFaultRefuse;
    }
    return m_server.Start() && (refuse || m_server.Listen(0, m_ip, m_port));
}

void CatalogueServer::Stop() { m_server.Stop(); }

void CatalogueServer::Serve(int fd) {
    auto stopping = [this] { return m_server.Stopping(); };
    HttpRequest req;
    // A request whose head cannot be read is not counted and gets no reply.
    if (!ReadRequestHead(fd, req)) return;
    ++m_nRequests;
    std::string body;
    int status = 404;
    FaultPlan fault;
    int refusal = 0;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        fault = m_fault;
        refusal = RefusalStatus(req, m_strictHost, m_status);
        const std::string prefix = "/firmware/", suffix = "/cn";
        // The path must be the prefix, a non-empty version and the suffix: "/firmware/5.2.1/cn"
        // looks up "5.2.1", while "/firmware//cn", at exactly 13 characters, fails the length
        // test.
        if (req.method == "GET" && req.path.starts_with(prefix) && req.path.ends_with(suffix) &&
            req.path.size() > prefix.size() + suffix.size()) {
            auto it = m_entries.find(
                req.path.substr(prefix.size(), req.path.size() - prefix.size() - suffix.size()));
            if (it != m_entries.end()) {
                body = it->second;
                status = 200;
            }
        }
    }
    // A refusal beats everything else, even a known version, but still goes through the fault
    // plan.
    if (refusal != 0) {
        SendReply(fd, refusal, "text/html", ErrorPage(refusal), fault, stopping);
        return;
    }
    // Any other method or path, and any unknown version, gets the same JSON error body with 404.
    if (status == 404) body = "{\"error\":\"unknown version\"}";
    SendReply(fd, status, "application/json", body, fault, stopping);
    // With the silent fault SendReply wrote nothing; WaitPeerClose is given the stopping check, so
    // this wait can end with the server.
    if (fault.fault == kFaultSilent) WaitPeerClose(fd, stopping);
}

}  // namespace camsim
