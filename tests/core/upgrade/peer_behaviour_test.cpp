// Whole jobs against cameras and catalogues that behave as real embedded web servers do:
// every server behaviour against every kind of request, and the job's own waits, all on
// a clock ten times faster than real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/fixed_field.h"
#include "camsim/fleet.h"
#include "http/cgi_sock.h"
#include "http/result_codes.h"
#include "private_netns.h"
#include "trace_capture.h"
#include "upgrade/upgrade_handle.h"
#include "web/catalogue_server.h"
#include "web/web_servers.h"

namespace {

constexpr double kScale = 10;
constexpr const char* kVersion = "48.3.16.25";

camsim::SimCamera Camera(const std::string& ip) {
    camsim::SimCamera c;
    c.ip = ip;
    c.name = "cam";
    c.uid = "SIMU-000001";
    c.version = kVersion;
    c.pwd = "123456";
    c.restartMs = 1000;
    return c;
}

UpgradeTarget TargetAt(const std::string& ip) {
    UpgradeTarget t{};
    zv::CopyToField(t.szHost, ip);
    t.nPort = 80;
    zv::CopyToField(t.szAccount, "admin");
    zv::CopyToField(t.szPassword, "123456");
    return t;
}

UpgradeTask OnlineTask() {
    UpgradeTask t{};
    t.bSysFirmware = 1;
    t.nCheckMode = UPG_CHECK_ONLINE;
    t.nSysMethod = UPG_SYS_DOWNLOAD;
    zv::CopyToField(t.szVersionKey, kVersion);
    return t;
}

UpgradeTask WebUploadTask(const std::string& file) {
    UpgradeTask t{};
    t.bWebFirmware = 1;
    t.nCheckMode = UPG_CHECK_NONE;
    zv::CopyToField(t.szWebFile, file);
    return t;
}

// Answers "stop" when the catalogue names the camera's own version.
int StopReinstall(void*) { return 1; }

// One job on a handle of its own; the status it ends with and the code of one request.
struct Job {
    std::unique_ptr<CUpgradeHandle> h;
    const CgiRequest& (CUpgradeHandle::*request)() const;

    void Start(const UpgradeTarget& target, const UpgradeTask& task) {
        static int user;
        h->m_pfnConfirm = &StopReinstall;
        h->m_pConfirmUser = &user;
        h->m_task = task;
        h->SetTarget(target);
        h->ClearStop();
        ASSERT_EQ(h->InitUpgradeThread(), 1);
    }
    int Code() const { return ((*h).*request)().nResult; }
};

bool WaitAll(std::vector<Job>& jobs, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (Job& j : jobs) {
        while (j.h->IsJobRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (j.h->IsJobRunning()) return false;
        j.h->ReleaseUpgradeThread();
    }
    return true;
}

std::string FirmwareFile() {
    std::string path = ::testing::TempDir() + "peer-fw.bin";
    std::ofstream(path, std::ios::binary) << std::string(3000, 'f');
    return path;
}

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override { zv::SetTimeScale(kScale); }
    void TearDown() override {
        if (m_web) m_web->Stop();
        for (auto& c : m_catalogues) c->Stop();
        zv::SetTimeScale(1);
    }
    camsim::CatalogueServer& Catalogue(const std::string& ip, int fault = 0, int delayMs = 100,
                                       int shortBytes = 164) {
        m_catalogues.push_back(std::make_unique<camsim::CatalogueServer>(ip, 808));
        camsim::CatalogueServer& c = *m_catalogues.back();
        c.AddEntry(kVersion, kVersion, "dl.example.invalid", "/fw/same.bin", false);
        c.SetFault(fault, 3, delayMs, shortBytes);
        EXPECT_TRUE(c.Start());
        return c;
    }
    void StartCameras() {
        m_web = std::make_unique<camsim::WebServers>(m_fleet);
        ASSERT_TRUE(m_web->Start());
    }

    camsim::Fleet m_fleet;
    std::unique_ptr<camsim::WebServers> m_web;
    std::vector<std::unique_ptr<camsim::CatalogueServer>> m_catalogues;
};

struct Outcome {
    int code;
    int32_t status;
};

struct Behaviour {
    const char* name;
    int fault;
    int delayMs;
    std::string refusal;
    Outcome query, catalogue, upload;
};

// The status query ends a job that reads it well at 28 (the catalogue names the same
// version and the user declines); the catalogue likewise at 28, or 30 when unreadable;
// a web-UI upload at 38 once the camera is back, or 34.
TEST_F(PeerTest, EveryServerBehaviourAgainstEveryKindOfRequest) {
    const std::string broken = "var result=\"failed: image broken\";\r\n";
    const std::vector<Behaviour> rows = {
        {"plain", camsim::kFaultNone, 0, "", {0, 28}, {0, 28}, {0, 38}},
        {"header in three segments", camsim::kFaultSplitHead, 300, "", {0, 28}, {0, 28}, {0, 38}},
        {"header names in lower case", camsim::kFaultLowerCase, 0, "", {0, 28}, {0, 28}, {0, 38}},
        {"chunked body", camsim::kFaultChunkedBody, 300, "", {0, 28}, {0, 28}, {0, 38}},
        {"no length, body ends at the close",
         camsim::kFaultNoLength,
         0,
         "",
         {0, 28},
         {0, 28},
         {0, 38}},
        {"refusal in words holding \"ok\"",
         camsim::kFaultNone,
         0,
         broken,
         {0, 28},
         {0, 28},
         {1, 34}},
        {"a byte every 0.4 s", camsim::kFaultDrip, 400, "", {8, 8}, {8, 30}, {8, 34}},
        {"body without end", camsim::kFaultEndless, 100, "", {13, 13}, {13, 30}, {13, 34}},
        {"reset after the request", camsim::kFaultReset, 0, "", {13, 13}, {13, 30}, {13, 34}},
        {"closed in mid-body", camsim::kFaultCloseMidReply, 0, "", {13, 13}, {13, 30}, {13, 34}},
        {"closed inside the header", camsim::kFaultShortReply, 0, "", {8, 8}, {8, 30}, {8, 34}},
        {"never answers", camsim::kFaultSilent, 0, "", {8, 8}, {8, 30}, {8, 34}},
    };
    const std::string file = FirmwareFile();
    Catalogue("127.0.9.100");
    m_fleet.Add(Camera("127.0.11.1"));  // a plain camera for the catalogue rows
    for (size_t i = 0; i < rows.size(); ++i) {
        const Behaviour& r = rows[i];
        for (const char* cgi : {"get_status.cgi", "upgrade_htmls.cgi"}) {
            std::string net = std::string(cgi) == "get_status.cgi" ? "127.0.12." : "127.0.13.";
            camsim::SimCamera c = Camera(net + std::to_string(i + 1));
            c.webFault = r.fault;
            c.faultDelayMs = r.delayMs;
            c.faultCgi = cgi;
            c.refusalText = r.refusal;
            m_fleet.Add(c);
        }
        Catalogue("127.0.9." + std::to_string(i + 1), r.refusal.empty() ? r.fault : 0, r.delayMs);
    }
    StartCameras();

    // Every job at once: each has a camera or a catalogue of its own.
    std::vector<Job> jobs;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        jobs.push_back(
            {std::make_unique<CUpgradeHandle>("127.0.9.100"), &CUpgradeHandle::StatusRequest});
        jobs.back().Start(TargetAt("127.0.12." + n), OnlineTask());
        jobs.push_back(
            {std::make_unique<CUpgradeHandle>("127.0.9." + n), &CUpgradeHandle::CatalogueRequest});
        jobs.back().Start(TargetAt("127.0.11.1"), OnlineTask());
        jobs.push_back(
            {std::make_unique<CUpgradeHandle>("127.0.9.100"), &CUpgradeHandle::WebUploadRequest});
        jobs.back().Start(TargetAt("127.0.13." + n), WebUploadTask(file));
    }
    ASSERT_TRUE(WaitAll(jobs, 120));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Behaviour& r = rows[i];
        const Outcome expected[] = {r.query, r.catalogue, r.upload};
        const char* kinds[] = {"status query", "catalogue", "upload"};
        for (size_t k = 0; k < 3; ++k) {
            const Job& j = jobs[i * 3 + k];
            EXPECT_EQ(j.Code(), expected[k].code) << r.name << ", " << kinds[k];
            EXPECT_EQ(j.h->m_nStatus.load(), expected[k].status) << r.name << ", " << kinds[k];
        }
    }
}

struct StatusRow {
    const char* name;
    bool strictHost;  // 400 for an HTTP/1.1 request without Host
    int status;       // every page answers it; 0: none
    int fault;
    Outcome query, catalogue, order, upload;
};

// Servers whose status line refuses the request (or that close without a byte): the
// status decides before any reply text is read, and a job refused with an HTTP status
// ends with it. The order is the self-download order of an online upgrade (final 38 once
// the camera is back, 37 when it failed otherwise); the download is
// the catalogue page fetched by the transport alone, whose buffer must stay empty.
TEST_F(PeerTest, StatusLineDecidesBeforeAnyReplyText) {
    const int empty = camsim::kFaultEmptyReply;
    const std::vector<StatusRow> rows = {
        {"strict HTTP/1.1 server", true, 0, 0, {0, 28}, {0, 28}, {0, 38}, {0, 38}},
        {"401", false, 401, 0, {3, 3}, {3, 30}, {3, 37}, {3, 34}},
        {"403", false, 403, 0, {3, 3}, {3, 30}, {3, 37}, {3, 34}},
        {"404", false, 404, 0, {404, 404}, {404, 30}, {404, 404}, {404, 404}},
        {"500", false, 500, 0, {500, 500}, {500, 30}, {500, 500}, {500, 500}},
        {"302, not followed", false, 302, 0, {302, 302}, {302, 30}, {302, 302}, {302, 302}},
        {"closed without a byte", false, 0, empty, {15, 15}, {15, 30}, {15, 37}, {15, 34}},
    };
    const char* cgis[] = {"get_status.cgi", "auto_download_file.cgi", "upgrade_htmls.cgi"};
    const char* nets[] = {"127.0.17.", "127.0.18.", "127.0.19."};
    const std::string file = FirmwareFile();
    Catalogue("127.0.8.100");
    Catalogue("127.0.8.101").AddEntry(kVersion, "48.3.16.26", "dl.example.invalid", "/fw/26.bin",
                                      false);
    m_fleet.Add(Camera("127.0.16.1"));  // a plain camera for the catalogue rows
    for (size_t i = 0; i < rows.size(); ++i) {
        const StatusRow& r = rows[i];
        for (size_t k = 0; k < 3; ++k) {
            camsim::SimCamera c = Camera(nets[k] + std::to_string(i + 1));
            c.strictHost = r.strictHost;
            c.httpStatus = r.status;
            c.webFault = r.fault;
            c.faultCgi = cgis[k];
            m_fleet.Add(c);
        }
        Catalogue("127.0.8." + std::to_string(i + 1), r.fault).SetRefusal(r.strictHost, r.status);
    }
    StartCameras();
    TraceCapture trace;

    std::vector<Job> jobs;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        auto add = [&](const std::string& cat, auto request, const std::string& cam,
                       const UpgradeTask& task) {
            jobs.push_back({std::make_unique<CUpgradeHandle>(cat), request});
            jobs.back().Start(TargetAt(cam), task);
        };
        add("127.0.8.100", &CUpgradeHandle::StatusRequest, nets[0] + n, OnlineTask());
        add("127.0.8." + n, &CUpgradeHandle::CatalogueRequest, "127.0.16.1", OnlineTask());
        add("127.0.8.101", &CUpgradeHandle::AutoDownloadRequest, nets[1] + n, OnlineTask());
        add("127.0.8.100", &CUpgradeHandle::WebUploadRequest, nets[2] + n, WebUploadTask(file));
    }
    ASSERT_TRUE(WaitAll(jobs, 120));
    const char* kinds[] = {"status query", "catalogue", "order", "upload"};
    for (size_t i = 0; i < rows.size(); ++i) {
        const StatusRow& r = rows[i];
        const Outcome expected[] = {r.query, r.catalogue, r.order, r.upload};
        for (size_t k = 0; k < 4; ++k) {
            const Job& j = jobs[i * 4 + k];
            EXPECT_EQ(j.Code(), expected[k].code) << r.name << ", " << kinds[k];
            EXPECT_EQ(j.h->m_nStatus.load(), expected[k].status) << r.name << ", " << kinds[k];
        }
        CCgiSock s;
        char buf[512] = "x";
        std::string url = "http://127.0.8." + std::to_string(i + 1) + ":808/firmware/" +
                          std::string(kVersion) + "/cn";
        EXPECT_EQ(s.SendCgiCmd_DownloadFile(url, 5, buf, sizeof buf), r.catalogue.code == 0);
        EXPECT_EQ(s.m_nRetVal.load(), r.catalogue.code) << r.name << ", download";
        if (r.catalogue.code != 0) {
            EXPECT_STREQ(buf, "") << r.name << ": the error page";
        }
    }
    // The trace names the status a request was refused with.
    std::vector<std::string> lines = trace.Lines();
    for (const char* named : {"---HTTP status 500---code=500---", "---HTTP status 401---code=3---",
                              "---HTTP status 302---code=302---"})
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) {
                                   return l.find(named) != std::string::npos;
                               }),
                  lines.end())
            << named;
}

// Records how long (program milliseconds) each status of a job lasted, told by the job
// itself as it sets each one.
class StatusClock {
public:
    explicit StatusClock(CUpgradeHandle& h) : m_h(h) {
        Record(h.m_nStatus.load());
        h.m_pStatusUser = this;
        h.m_pfnStatus = &StatusClock::OnStatus;
    }
    ~StatusClock() {
        m_h.m_pfnStatus = nullptr;
        m_h.m_pStatusUser = nullptr;
    }
    // Statuses in order with the time each lasted; the last one until now.
    std::vector<std::pair<int32_t, uint64_t>> Spans() {
        std::lock_guard<std::mutex> lk(m_mu);
        std::vector<std::pair<int32_t, uint64_t>> v;
        for (size_t i = 0; i < m_seen.size(); ++i) {
            uint64_t end = i + 1 < m_seen.size() ? m_seen[i + 1].second : zv::TickCount64();
            v.push_back({m_seen[i].first, end - m_seen[i].second});
        }
        return v;
    }

private:
    static void OnStatus(int32_t s, void* user) { static_cast<StatusClock*>(user)->Record(s); }
    void Record(int32_t s) {
        std::lock_guard<std::mutex> lk(m_mu);
        if (m_seen.empty() || m_seen.back().first != s) m_seen.push_back({s, zv::TickCount64()});
    }
    CUpgradeHandle& m_h;
    std::mutex m_mu;
    std::vector<std::pair<int32_t, uint64_t>> m_seen;
};

// Lasted at least ms (program time), and not grossly longer.
void ExpectLasted(const std::vector<std::pair<int32_t, uint64_t>>& spans, int32_t status,
                  uint64_t ms, const char* what) {
    for (const auto& [s, lasted] : spans) {
        if (s != status) continue;
        EXPECT_GE(lasted, ms) << what;
        // A span also holds the request that ends it; the clock runs ten times faster
        // than real time, so a loaded machine stretches it. Far longer is still a fault.
        EXPECT_LE(lasted, ms * 3 / 2 + 5000) << what;
        return;
    }
    ADD_FAILURE() << what << ": status " << status << " never seen";
}

TEST_F(PeerTest, JobWaitsLastTheirTimeOnTheScaledClock) {
    camsim::SimCamera gone = Camera("127.0.14.1");
    gone.restartMs = 10 * 60 * 1000;  // never back within the job
    m_fleet.Add(gone);
    m_fleet.Add(Camera("127.0.14.2"));
    m_fleet.Add(Camera("127.0.14.3"));
    camsim::CatalogueServer& cat = Catalogue("127.0.9.200");
    cat.AddEntry(kVersion, "48.3.16.26", "dl.example.invalid", "/fw/26.bin", false);
    StartCameras();
    std::vector<Job> jobs;
    std::vector<std::unique_ptr<StatusClock>> clocks;
    const UpgradeTask tasks[] = {OnlineTask(), OnlineTask(), WebUploadTask(FirmwareFile())};
    for (int i = 0; i < 3; ++i) {
        jobs.push_back(
            {std::make_unique<CUpgradeHandle>("127.0.9.200"), &CUpgradeHandle::StatusRequest});
        clocks.push_back(std::make_unique<StatusClock>(*jobs.back().h));
        jobs.back().Start(TargetAt("127.0.14." + std::to_string(i + 1)), tasks[i]);
    }
    ASSERT_TRUE(WaitAll(jobs, 120));
    auto gone1 = clocks[0]->Spans();
    auto back = clocks[1]->Spans();
    auto web = clocks[2]->Spans();
    ExpectLasted(back, UPG_STATUS_START, 1000, "first second");
    ExpectLasted(back, UPG_STATUS_CONNECTED, 2000, "connected");
    ExpectLasted(back, UPG_STATUS_CUR_VERSION, 2000, "current version");
    ExpectLasted(back, UPG_STATUS_NEW_VERSION, 2000, "new version");
    ExpectLasted(back, UPG_STATUS_SYS_REBOOTING, 45000, "system restart, camera back at once");
    ExpectLasted(web, UPG_STATUS_WEB_REBOOTING, 50000, "web UI restart");
    ExpectLasted(gone1, UPG_STATUS_SYS_REBOOTING, 45000 + 90000,
                 "system restart, then 90 s of polling");
    EXPECT_EQ(jobs[0].h->m_nStatus.load(), RET_CONNECT_TIMEOUT);
    EXPECT_EQ(jobs[1].h->m_nStatus.load(), UPG_STATUS_DONE);
    EXPECT_EQ(jobs[2].h->m_nStatus.load(), UPG_STATUS_DONE);
}

}  // namespace
