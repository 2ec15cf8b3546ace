// The upgrade job driver against simulated cameras and a simulated catalogue, without
// any toolkit: what each front end is told, and when the camera is told nothing.
#include "app/upgrade_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camsim/fleet.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"
#include "web/catalogue_server.h"
#include "web/http_conn.h"
#include "web/web_servers.h"

namespace {

constexpr const char* kCatalogueIp = "127.0.9.1";
constexpr const char* kVersion = "48.3.16.25";
constexpr const char* kNewest = "48.3.16.26";

// Records every tick and answers the same-version question as told.
class CRecorder : public IUpgradeJobListener {
public:
    explicit CRecorder(CUpgradeJob& job) : m_job(job) {}
    void OnUpgradeTick(const UpgradeTick& tick) override {
        std::lock_guard<std::mutex> lk(m_mu);
        m_ticks.push_back(tick);
        if (m_job.OrderAccepted()) m_bSawAccepted = true;
    }
    bool OnSameVersion() override {
        ++m_nAsked;
        return m_bReinstall;
    }
    std::vector<UpgradeTick> Ticks() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_ticks;
    }

    CUpgradeJob& m_job;
    bool m_bReinstall = true;
    std::atomic<int> m_nAsked{0};
    std::atomic<bool> m_bSawAccepted{false};

private:
    std::mutex m_mu;
    std::vector<UpgradeTick> m_ticks;
};

// The fleet itself as the directory: where each camera answers now.
class CFleetDirectory : public ICameraDirectory {
public:
    explicit CFleetDirectory(camsim::Fleet& fleet) : m_fleet(fleet) {}
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) override {
        ++m_nLookups;
        return m_fleet.With([&](std::vector<camsim::SimCamera>& cams) {
            for (const camsim::SimCamera& c : cams) {
                CameraParams p = camsim::ParamsOf(c);
                if (MacText(p.byMacAddr) != strMac || c.silent) continue;
                strIP = zv::AnsiToWide(c.ip);
                nPort = c.httpPort;
                return 1;
            }
            return 0;
        });
    }
    camsim::Fleet& m_fleet;
    std::atomic<int> m_nLookups{0};
};

class UpgradeJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::SetTimeScale(20);
        for (camsim::SimCamera& c : camsim::MakeFleet(1, "123456")) {
            c.version = kVersion;
            c.restartMs = 1500;
            fleet.Add(c);
        }
        web = std::make_unique<camsim::WebServers>(fleet);
        ASSERT_TRUE(web->Start());
        catalogue = std::make_unique<camsim::CatalogueServer>(kCatalogueIp, 808);
        catalogue->AddEntry(kVersion, kNewest, "dl.example.invalid", "/fw/26.bin", false);
        ASSERT_TRUE(catalogue->Start());
    }
    void TearDown() override {
        web->Stop();
        catalogue->Stop();
        for (const std::string& f : m_files) std::filesystem::remove_all(f);
        zv::SetTimeScale(1);
    }

    camsim::SimCamera Cam() {
        return fleet.With([](std::vector<camsim::SimCamera>& c) { return c[0]; });
    }
    template <class F>
    void Change(F&& f) {
        fleet.With([&](std::vector<camsim::SimCamera>& c) { f(c[0]); });
    }
    CameraEntry Entry() {
        CameraEntry e{};
        e.params = camsim::ParamsOf(Cam());
        return e;
    }
    // Real time, generous: the job ends by itself.
    static bool WaitFinished(CUpgradeJob& job, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!job.Finished() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return job.Finished();
    }
    // Runs an online job to its end; returns its final status.
    int32_t RunOnline(CUpgradeJob& job, CRecorder& rec, const std::wstring& pwd = L"123456") {
        job.SetListener(&rec);
        EXPECT_EQ(job.Start(Entry(), CUpgradeJob::OnlineTask(Entry()), L"admin", pwd),
                  JobStart::Started);
        EXPECT_TRUE(WaitFinished(job));
        job.Stop();
        return job.FinalStatus();
    }
    std::string TempPath(const char* name) {
        std::string p = "/tmp/zarvon-job-" + std::to_string(getpid()) + "-" + name;
        m_files.push_back(p);
        return p;
    }

    camsim::Fleet fleet;
    std::unique_ptr<camsim::WebServers> web;
    std::unique_ptr<camsim::CatalogueServer> catalogue;
    std::vector<std::string> m_files;
};

std::vector<int32_t> Statuses(const std::vector<UpgradeTick>& ticks) {
    std::vector<int32_t> out;
    for (const UpgradeTick& t : ticks)
        if (out.empty() || out.back() != t.nStatus) out.push_back(t.nStatus);
    return out;
}

// Done only when the camera, back from its restart, reports the catalogue's version; a
// camera that took the order but kept its firmware ends in a failure of its own. Either
// way the order was accepted while the camera restarted.
TEST_F(UpgradeJobTest, OnlineJobIsDoneOnlyWithTheCataloguesVersion) {
    struct Case {
        const char* after;  // the version the camera runs after its restart
        int32_t nFinal;
    } cases[] = {{kNewest, UPG_STATUS_DONE}, {kVersion, UPG_STATUS_VERSION_UNCHANGED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        Change([&](camsim::SimCamera& cam) {
            cam.version = kVersion;
            cam.newVersion = c.after;
            cam.downloadOrders.clear();
        });
        CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
        CRecorder rec(job);
        EXPECT_EQ(RunOnline(job, rec), c.nFinal);
        EXPECT_EQ(Cam().downloadOrders.size(), 1u);
        EXPECT_TRUE(rec.m_bSawAccepted);
        EXPECT_FALSE(job.OrderAccepted());  // ended: nothing is left installing
        const std::vector<UpgradeTick> ticks = rec.Ticks();
        ASSERT_FALSE(ticks.empty());
        EXPECT_TRUE(ticks.back().bFinal);
        EXPECT_EQ(ticks.back().nStatus, c.nFinal);
        const std::vector<int32_t> seen = Statuses(ticks);
        EXPECT_NE(std::find(seen.begin(), seen.end(), UPG_STATUS_SYS_REBOOTING), seen.end());
        if (c.nFinal == UPG_STATUS_VERSION_UNCHANGED) {
            EXPECT_EQ(job.FinalText(), LoadStrId(350) + L" " + zv::AnsiToWide(kVersion));
            EXPECT_NE(job.FinalText(), LoadStrId(176));
        }
    }
}

// A catalogue entry that names no server or no file is refused before any order is sent.
TEST_F(UpgradeJobTest, CatalogueEntryWithoutDownloadSendsNoOrder) {
    struct Case {
        const char* server;
        const char* file;
    } cases[] = {{"", "/fw/26.bin"}, {"dl.example.invalid", ""}, {"  ", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + "|" + c.file);
        catalogue->AddEntry(kVersion, kNewest, c.server, c.file, false);
        CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
        CRecorder rec(job);
        EXPECT_EQ(RunOnline(job, rec), UPG_STATUS_NO_DOWNLOAD);
        EXPECT_TRUE(Cam().downloadOrders.empty());
        EXPECT_EQ(Cam().restarts, 0);
        EXPECT_EQ(job.Handle().AutoDownloadRequest().nState, 0);  // never prepared
        EXPECT_EQ(job.FinalText(), LoadStrId(351));
    }
}

// A firmware file that is missing, a folder or empty is told before any connection.
TEST_F(UpgradeJobTest, UnreadableFileIsToldBeforeAnyConnection) {
    const std::string missing = TempPath("missing.bin");
    const std::string folder = TempPath("folder.bin");
    std::filesystem::create_directory(folder);
    const std::string empty = TempPath("empty.bin");
    std::ofstream(empty).close();
    for (const std::string& path : {missing, folder, empty}) {
        for (bool bSystem : {false, true}) {
            SCOPED_TRACE(path + (bSystem ? " system" : " web"));
            CUpgradeJob job(UpgradeJobKind::StatusLine);
            CRecorder rec(job);
            job.SetListener(&rec);
            EXPECT_EQ(job.Start(Entry(), CUpgradeJob::FileTask(bSystem, path), L"admin", L"123456"),
                      JobStart::FileUnreadable);
            EXPECT_FALSE(job.Running());
            EXPECT_EQ(job.Handle().StatusRequest().nState, 0);  // no request was made
            EXPECT_EQ(job.StartFailureText(JobStart::FileUnreadable),
                      LoadStrId(352) + L" " + zv::AnsiToWide(path));
        }
    }
    EXPECT_TRUE(Cam().uploadCgi.empty());
}

// A start that gets no worker thread says so and leaves nothing running or half set up.
TEST_F(UpgradeJobTest, ThreadThatCannotStartIsReported) {
    CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
    CRecorder rec(job);
    job.SetListener(&rec);
    // A worker handle still held makes the engine refuse a new worker.
    ASSERT_EQ(job.Handle().InitUpgradeThread(), 1);
    job.Handle().AbortRequest();
    EXPECT_EQ(job.Start(Entry(), CUpgradeJob::OnlineTask(Entry()), L"admin", L"123456"),
              JobStart::NoThread);
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(job.StartFailureText(JobStart::NoThread), LoadStrId(353));
    job.Handle().ReleaseUpgradeThread();
    // The driver is usable again once the thread is released.
    EXPECT_EQ(RunOnline(job, rec), UPG_STATUS_DONE);
}

// The same-version question is the front end's: its "no" cancels before any order, its
// "yes" installs the version again.
TEST_F(UpgradeJobTest, SameVersionQuestionGoesToTheFrontEnd) {
    catalogue->AddEntry(kVersion, kVersion, "dl.example.invalid", "/fw/25.bin", false);
    for (bool bReinstall : {false, true}) {
        SCOPED_TRACE(bReinstall);
        Change([](camsim::SimCamera& c) {
            c.version = kVersion;
            c.newVersion = kVersion;
            c.downloadOrders.clear();
        });
        CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
        CRecorder rec(job);
        rec.m_bReinstall = bReinstall;
        EXPECT_EQ(RunOnline(job, rec), bReinstall ? UPG_STATUS_DONE : UPG_STATUS_CANCELLED);
        EXPECT_EQ(rec.m_nAsked, 1);
        EXPECT_EQ(Cam().downloadOrders.size(), bReinstall ? 1u : 0u);
    }
}

// A DHCP camera back at another address is followed by its MAC; the account it accepted
// is remembered for it, a refused one is not. Each log line action follows the statuses:
// a new status adds a line, a counting one replaces its own, any other repeat keeps it.
TEST_F(UpgradeJobTest, FollowsDhcpCameraRemembersAccountAndPacesTheLog) {
    Change([](camsim::SimCamera& c) {
        c.dhcp = 1;
        c.dhcpNextIp = "127.0.12.7";
    });
    CFleetDirectory directory(fleet);
    CCredentialMemory memory;
    const std::wstring mac = MacText(Entry().params.byMacAddr);
    std::wstring user, pwd;
    {
        CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
        job.SetDirectory(&directory);
        job.SetCredentialMemory(&memory);
        CRecorder rec(job);
        EXPECT_EQ(RunOnline(job, rec, L"wrong"), 3);
        EXPECT_FALSE(memory.Recall(mac, user, pwd));
    }
    CUpgradeJob job(UpgradeJobKind::Log, kCatalogueIp);
    job.SetDirectory(&directory);
    job.SetCredentialMemory(&memory);
    CRecorder rec(job);
    EXPECT_EQ(RunOnline(job, rec), UPG_STATUS_DONE);
    EXPECT_EQ(job.Address(), L"127.0.12.7");
    EXPECT_EQ(std::string(job.Handle().Target().szHost), "127.0.12.7");
    ASSERT_TRUE(memory.Recall(mac, user, pwd));
    EXPECT_EQ(user, L"admin");
    EXPECT_EQ(pwd, L"123456");

    const std::vector<UpgradeTick> ticks = rec.Ticks();
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].line, LogLineAction::Add);
    bool bReplaced = false;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const UpgradeTick& t = ticks[i];
        const LogLineAction want = t.nStatus != ticks[i - 1].nStatus  ? LogLineAction::Add
                                   : upg::IsCountingStatus(t.nStatus) ? LogLineAction::Replace
                                                                      : LogLineAction::Keep;
        EXPECT_EQ(t.line, want) << "tick " << i << " status " << t.nStatus;
        bReplaced = bReplaced || t.line == LogLineAction::Replace;
    }
    EXPECT_TRUE(bReplaced);  // the restart wait counts in one line
}

// A file job's ticks carry the upload's progress; its texts come from the status-line
// table (nothing while the camera is asked).
TEST_F(UpgradeJobTest, FileJobReportsUploadProgress) {
    const std::string path = TempPath("fw.bin");
    std::ofstream(path, std::ios::binary) << std::string(200 * 1024, 'x');
    Change([](camsim::SimCamera& c) { c.readBytesPerSec = 100 * 1024; });
    CUpgradeJob job(UpgradeJobKind::StatusLine);
    CRecorder rec(job);
    job.SetListener(&rec);
    ASSERT_EQ(job.Start(Entry(), CUpgradeJob::FileTask(true, path), L"admin", L"123456"),
              JobStart::Started);
    ASSERT_TRUE(WaitFinished(job));
    job.Stop();
    EXPECT_EQ(job.FinalStatus(), UPG_STATUS_DONE);
    EXPECT_EQ(Cam().uploadCgi, "upgrade_firmware.cgi");
    const std::vector<UpgradeTick> ticks = rec.Ticks();
    ASSERT_FALSE(ticks.empty());
    for (const UpgradeTick& t : ticks) {
        if (t.nStatus == UPG_STATUS_START) {
            EXPECT_TRUE(t.strText.empty());
        }
    }
    bool bSawUploading = false;
    for (const UpgradeTick& t : ticks)
        if (t.bUploading) {
            bSawUploading = true;
            EXPECT_EQ(t.nTotal, 200 * 1024);
            EXPECT_LE(t.nSent, t.nTotal);
        }
    EXPECT_TRUE(bSawUploading);
    EXPECT_EQ(ticks.back().nSent, 200 * 1024);
    EXPECT_EQ(ticks.back().nTotal, 200 * 1024);
}

// A job stopped at any step ends as stopped, in its handle and in the driver, with the
// text saying so: never in a status the pages read as running (before the first answer,
// in the restart wait), nor as a failure of the camera (mid-upload).
TEST_F(UpgradeJobTest, StoppedJobEndsAsStoppedAtEveryStep) {
    // A slower clock than the other jobs': each step stays long enough in real time for
    // a loaded machine to see it.
    zv::SetTimeScale(5);
    const std::string path = TempPath("slow.bin");
    std::ofstream(path, std::ios::binary) << std::string(400 * 1024, 'x');
    Change([](camsim::SimCamera& c) { c.readBytesPerSec = 20 * 1024; });
    struct Case {
        const char* name;
        bool bFile;
        bool bSilent;     // the camera takes the status query and never answers
        int32_t nStopAt;  // the job is stopped once it is in this status
    } cases[] = {{"asking the camera", false, true, UPG_STATUS_START},
                 {"restart wait", false, false, UPG_STATUS_SYS_REBOOTING},
                 {"upload", true, false, UPG_STATUS_SYS_UPGRADING}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back from the restart the case before ordered (not silent means serving).
        const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Cam().silent && std::chrono::steady_clock::now() < back)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(Cam().silent);
        Change(
            [&](camsim::SimCamera& cam) { cam.webFault = c.bSilent ? camsim::kFaultSilent : 0; });
        CUpgradeJob job(c.bFile ? UpgradeJobKind::StatusLine : UpgradeJobKind::Log, kCatalogueIp);
        CRecorder rec(job);
        job.SetListener(&rec);
        const UpgradeTask task =
            c.bFile ? CUpgradeJob::FileTask(true, path) : CUpgradeJob::OnlineTask(Entry());
        ASSERT_EQ(job.Start(Entry(), task, L"admin", L"123456"), JobStart::Started);
        auto seen = [&] { return job.Handle().m_nStatus == c.nStopAt; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen() && job.Handle().IsJobRunning() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(seen());
        job.Stop();
        EXPECT_FALSE(job.Finished());  // it did not end by itself
        EXPECT_EQ(job.Handle().m_nStatus, UPG_STATUS_ABORTED);
        EXPECT_EQ(job.FinalStatus(), UPG_STATUS_ABORTED);
        EXPECT_EQ(job.FinalText(), LoadStrId(480));
        EXPECT_FALSE(upg::SmartStatusText(job.FinalStatus()).bGoOn);
        EXPECT_FALSE(upg::ManualStatusText(job.FinalStatus()).bGoOn);
    }
}

}  // namespace
