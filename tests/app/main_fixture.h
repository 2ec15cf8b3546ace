// What the main presenter's tests share: a view, pages, prompts and a dispatcher that
// record what they are told, adapters the test sets (and changes), and a simulated
// fleet answering on this namespace's loopback.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_presenter.h"
#include "base/clock.h"
#include "base/fixed_field.h"
#include "camsim/discovery_responder.h"
#include "camsim/fleet.h"
#include "i18n/string_table.h"

// Records the arguments of each view call in public fields for the tests to read, keeping only the
// latest value of each.
class CMainFakeView : public IMainView {
public:
    void SetCaptions(const std::wstring& strTitle) override { title = strTitle; }
    void ShowAdapters(const std::vector<std::wstring>& v, int nSel) override {
        adapters = v;
        nAdapter = nSel;
    }
    void ShowAddresses(const std::array<std::wstring, 5>& t) override { addresses = t; }
    void ShowCount(const std::wstring& t, bool bExport) override {
        count = t;
        bExportEnabled = bExport;
    }
    void EnableCameraCommands(bool b) override { bCommands = b; }
    // Each call is counted and replaces the last change list and the highlight. bReloaded latches
    // true once any call asks for a reload.
    void ChangeRows(const std::vector<RowChange>& v, bool bReload, int nHighlight) override {
        ++nRowChanges;
        bReloaded = bReload || bReloaded;
        lastChanges = v;
        highlight = nHighlight;
    }
    void Highlight(int nRow, bool) override { highlight = nRow; }
    void ShowFlags(const std::vector<CameraFlags>& v) override { flags = v; }
    void ShowStatus(const std::wstring& t, bool bWarn) override {
        status = t;
        bWarning = bWarn;
    }
    void RunTicks(bool bRun) override { bTicking = bRun; }
    bool bTicking = false;

    std::wstring title, count, status;
    std::vector<std::wstring> adapters;
    std::array<std::wstring, 5> addresses;
    std::vector<CameraFlags> flags;
    std::vector<RowChange> lastChanges;
    // nAdapter stays -2 until ShowAdapters is called, so a test can tell no call apart from a
    // selection of -1.
    int nAdapter = -2, highlight = -1, nRowChanges = 0;
    bool bExportEnabled = false, bCommands = false, bWarning = false, bReloaded = false;
};

class CMainFakePages : public ICameraPages {
public:
    void SetCaptions() override {}
    void ShowCamera(const CameraEntry* p) override {
        bShown = p != nullptr;
        if (p) shown = *p;
    }
    void CameraRefreshed(const CameraEntry& e) override { refreshed.push_back(e); }
    // Each read is counted and reports bStaleAnswer as its staleness. A non-empty strRefusal makes
    // it fail with that text and leaves params untouched. Otherwise strName and strIP are written
    // into the fixed fields only when non-empty, so an empty string keeps the camera's own value.
    bool ReadGeneral(CameraParams& params, std::wstring& strWhy, bool& bStale) override {
        ++nReads;
        bStale = bStaleAnswer;
        if (!strRefusal.empty()) {
            strWhy = strRefusal;
            return false;
        }
        if (!strName.empty()) zv::CopyToField(params.szName, strName);
        if (!strIP.empty()) zv::CopyToField(params.szIP, strIP);
        return true;
    }
    // Only the planned address is kept, one entry per call.
    void ShowPlannedAddresses(const OneKeyPlan& plan) override { planned.push_back(plan.strIP); }
    void RestoreAddresses() override { ++nRestored; }
    bool UpgradeRunning() const override { return bUpgrade; }
    bool UpgradeOrderAccepted() const override { return bAccepted; }
    void CancelUpgrade() override { ++nCancelled; }

    bool bShown = false;
    CameraEntry shown{};
    std::vector<CameraEntry> refreshed;
    std::string strName;      // ReadGeneral writes it as the camera's new name
    std::string strIP;        // and this as its new address
    std::wstring strRefusal;  // ReadGeneral refuses with it
    bool bStaleAnswer = false;
    int nReads = 0, nRestored = 0, nCancelled = 0;
    std::vector<std::wstring> planned;
    bool bUpgrade = false, bAccepted = false;
};

struct MainBox {
    BoxKind kind;
    std::wstring text;
};

class CMainFakePrompts : public IPrompts {
public:
    // Every box is recorded and passed to onBox before it is answered. Boxes that are not
    // questions return true. A question takes the front of answers, and once answers runs out
    // every question is answered yes.
    bool Box(BoxKind kind, const std::wstring& text) override {
        boxes.push_back({kind, text});
        if (onBox) onBox(text);
        if (kind != BoxKind::Question) return true;
        if (answers.empty()) return true;
        const bool b = answers.front();
        answers.pop_front();
        return b;
    }
    // The offered account is recorded before onLogin runs, so a test sees what the dialog opened
    // with. When bLoginOk is false, u and p are left as given.
    bool Login(std::wstring& u, std::wstring& p) override {
        ++nLogins;
        offeredUser = u;
        if (onLogin) onLogin();  // while the dialog would be open
        if (!bLoginOk) return false;
        u = user;
        p = pwd;
        return true;
    }
    // The proposed name and the count of types are recorded even when the save is cancelled. An
    // empty path means cancel, and strPath and n are then left alone.
    bool SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                  std::wstring& strPath, int& n) override {
        proposed = strProposed;
        nTypes = int(types.size());
        if (path.empty()) return false;
        strPath = path;
        n = nType;
        return true;
    }
    bool OpenFile(const std::vector<FileType>&, std::wstring&) override { return false; }
    bool OpenUrl(const std::wstring& url) override {
        urls.push_back(url);
        return bUrlOk;
    }
    int Count(const std::wstring& text) const {
        int n = 0;
        // Only boxes whose text is exactly equal are counted.
        for (const MainBox& b : boxes) n += b.text == text;
        return n;
    }

    std::vector<MainBox> boxes;
    std::deque<bool> answers;  // the next questions' answers (then: yes)
    std::function<void(const std::wstring&)> onBox;
    std::function<void()> onLogin;
    std::wstring user = L"admin", pwd = L"123456", offeredUser;
    bool bLoginOk = true;
    int nLogins = 0;
    std::wstring path, proposed;
    int nType = 0, nTypes = 0;
    std::vector<std::wstring> urls;
    bool bUrlOk = true;
};

// Work posted from any thread, run by the test's thread in RunUntil.
class CMainFakeDispatcher : public IDispatcher {
public:
    // Post may run on any thread. The mutex guards both the queue and the counter, and the notify
    // wakes a waiting RunUntil.
    void Post(std::function<void()> fn) override {
        std::lock_guard<std::mutex> lk(m_mu);
        ++m_nPosts;
        m_queue.push_back(std::move(fn));
        m_cv.notify_one();
    }
    // Nothing posted waits.
    bool Idle() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_queue.empty();
    }
    // Every post is counted, including those already run. A test comparing two readings sees
    // whether anything new was posted in between.
    int Posts() {
        std::lock_guard<std::mutex> lk(m_mu);
        return m_nPosts;
    }
    // Runs posted work until pred holds or ms of real time passed; returns pred().
    bool RunUntil(const std::function<bool()>& pred, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lk(m_mu);
                // Waits are at most 5 ms. Because of this, a pred made true by another thread
                // without any post is still noticed soon. The deadline is checked only after a
                // wait that found the queue empty.
                if (!m_cv.wait_until(lk,
                                     std::min(end, std::chrono::steady_clock::now() +
                                                       std::chrono::milliseconds(5)),
                                     [&] { return !m_queue.empty(); })) {
                    if (std::chrono::steady_clock::now() >= end) return pred();
                    continue;
                }
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // The work runs outside the lock because it may call Post, which takes the same mutex.
            fn();
        }
        return true;
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    int m_nPosts = 0;
};

// Adapters the test sets and may change while the presenter runs.
class CMainAdapters : public IAdapterSource {
public:
    // An empty ip stands for an adapter without an address.
    struct Card {
        std::string desc, ip, mask, gateway;
    };
    std::vector<Card> cards{{"Loopback adapter", "127.0.0.1", "255.0.0.0", "127.0.0.254"}};
    std::vector<std::string> dns{"127.0.0.53", "127.0.0.54"};

    // Records are appended, and out is not cleared first. Indexes start at 1 in list order, and
    // the last byte of each hardware address is its index, so each card's address differs.
    int QueryAdapters(std::vector<AdapterRecord>& out) override {
        uint32_t index = 1;
        for (const Card& c : cards) {
            AdapterRecord r;
            r.strAdapterName = "{" + c.desc + "}";
            r.strDescription = c.desc;
            r.bHaveCurrent = !c.ip.empty();
            r.strCurrentIP = c.ip;
            r.strCurrentMask = c.mask;
            r.nIndex = index;
            r.nType = 6;
            // An adapter without an address gets no current address and no address list, but its
            // gateway is still reported.
            if (!c.ip.empty()) r.vecIPMask = {{c.ip, c.mask}};
            r.vecGateway = {c.gateway};
            r.byAddress[5] = static_cast<uint8_t>(index++);
            r.nAddressLength = 6;
            out.push_back(r);
        }
        return 0;
    }
    // The adapter index is ignored: every adapter reports the same DNS list.
    int QueryDns(uint32_t, std::vector<std::string>& out) override {
        out = dns;
        return 0;
    }
};

// n simulated cameras on 127.0.10.x answering on UDP 8600, account admin / 123456.
struct MainFleet {
    // The responder listens on all local addresses on port 8600, serving the cameras added just
    // before it is made and started.
    explicit MainFleet(size_t n) {
        for (const camsim::SimCamera& c : camsim::MakeFleet(n)) fleet.Add(c);
        responder = std::make_unique<camsim::DiscoveryResponder>(fleet);
        responder->Start("0.0.0.0", 8600);
    }
    // Stop runs before any member is destroyed. The responder, declared after the fleet, is also
    // destroyed before it.
    ~MainFleet() { responder->Stop(); }
    // The copy is taken under the fleet's With. i must be below the fleet's size, because v[i] is
    // not checked.
    camsim::SimCamera Cam(size_t i) {
        return fleet.With([&](std::vector<camsim::SimCamera>& v) { return v[i]; });
    }
    void Change(size_t i, const std::function<void(camsim::SimCamera&)>& f) {
        fleet.With([&](std::vector<camsim::SimCamera>& v) { f(v[i]); });
    }
    camsim::Fleet fleet;
    std::unique_ptr<camsim::DiscoveryResponder> responder;
};

class MainPresenterTest : public ::testing::Test {
protected:
    // The time scale set here is put back to 1 in TearDown, so no later test inherits it.
    void SetUp() override {
        SetLanguage(0);
        zv::SetTimeScale(10);
    }
    void TearDown() override {
        // The presenter goes before the time scale is reset, so it never runs with the restored
        // scale.
        presenter.reset();
        zv::SetTimeScale(1);
    }
    // Each test must call this before using presenter. The fakes are shared by reference, and the
    // adapters by pointer.
    void Open() {
        presenter = std::make_unique<CMainPresenter>(view, pages, prompts, dispatcher, &adapters);
        presenter->Open();
    }
    bool Run(const std::function<bool()>& pred, int ms = 3000) {
        return dispatcher.RunUntil(pred, ms);
    }
    // Pumps until the camera answering from ip is listed; its row, or -1.
    int RowOf(const std::string& ip, int ms = 3000) {
        int row = -1;
        Run(
            [&] {
                const auto& rows = presenter->Cameras().Rows();
                for (size_t r = 0; r < rows.size(); ++r)
                    if (rows[r].strIP == std::wstring(ip.begin(), ip.end())) row = int(r);
                return row >= 0;
            },
            ms);
        return row;
    }
    // One Key Set up to its end: the check of the link answered and the command went on.
    void OneKeySet() {
        presenter->OnOneKeySet();
        EXPECT_TRUE(Run([&] { return !presenter->AddressChecking(); }, 10000));
    }
    // False when the camera is never listed, or when the selection did not move to its row.
    bool Select(const std::string& ip) {
        const int row = RowOf(ip);
        if (row < 0) return false;
        presenter->OnRowSelected(row);
        return presenter->Cameras().CurSel() == row;
    }

    CMainFakeView view;
    CMainFakePages pages;
    CMainFakePrompts prompts;
    CMainFakeDispatcher dispatcher;
    CMainAdapters adapters;
    // The presenter is declared last, so it is destroyed before the fakes it refers to.
    std::unique_ptr<CMainPresenter> presenter;
};
