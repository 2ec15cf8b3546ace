// The main window's commands and notices without a toolkit: fakes for the view, the
// pages, the prompts and the dispatcher; cameras from camsim on loopback.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_texts.h"
#include "app/settings_checks.h"
#include "app/web_page.h"
#include "base/app_messages.h"
#include "main_fixture.h"

namespace {

namespace fs = std::filesystem;

std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path TempDir() {
    fs::path dir = fs::temp_directory_path() / ("main_presenter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Nothing but the file itself in dir: no temporary left beside it.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    return v;
}

TEST_F(MainPresenterTest, ApplySendsThePageValuesAndWatchesTheChangeUntilItShows) {
    MainFleet sim(2);
    Open();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    EXPECT_TRUE(view.bCommands);
    pages.strName = "Renamed";
    presenter->OnApply();
    EXPECT_EQ(prompts.nLogins, 1);
    ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
    EXPECT_EQ(sim.Cam(0).name, "Renamed");
    std::wstring user, pwd;
    EXPECT_TRUE(presenter->Credentials().Recall(MacText(camsim::ParamsOf(sim.Cam(0)).byMacAddr),
                                                user, pwd));
    EXPECT_EQ(pwd, L"123456");
    const std::wstring mac = MacText(camsim::ParamsOf(sim.Cam(0)).byMacAddr);
    const std::wstring seen = ArgText(202, {mac, W(sim.Cam(0).ip) + L":80"});
    ASSERT_TRUE(Run([&] { return view.status == seen; }))
        << std::string(view.status.begin(), view.status.end());
    EXPECT_FALSE(view.bWarning);
    EXPECT_FALSE(view.bTicking) << "the change showed: no more ticks";
    // The next login for that camera starts with the account it accepted.
    presenter->OnApply();
    EXPECT_EQ(prompts.offeredUser, L"admin");
}

TEST_F(MainPresenterTest, AChangeTheCameraDoesNotShowIsReportedWhenTheWaitIsOver) {
    MainFleet sim(1);
    sim.Change(0, [](camsim::SimCamera& c) { c.ignoreSettings = true; });
    Open();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    pages.strName = "Never";
    presenter->OnApply();
    ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
    const std::wstring mac = MacText(camsim::ParamsOf(sim.Cam(0)).byMacAddr);
    EXPECT_EQ(view.status, ArgText(201, {mac}));
    EXPECT_TRUE(view.bTicking) << "the wait runs on the window's ticks";
    presenter->Tick(zv::TickCount64());
    EXPECT_EQ(view.status, ArgText(201, {mac})) << "still waiting";
    presenter->Tick(zv::TickCount64() + kVerifyMs);
    EXPECT_EQ(view.status, ArgText(203, {mac, std::to_wstring(kVerifyMs / 1000)}));
    EXPECT_TRUE(view.bWarning);
    EXPECT_FALSE(view.bTicking) << "nothing left to wait for";
}

TEST_F(MainPresenterTest, ApplySendsNothingTheUserOrThePageRefused) {
    MainFleet sim(1);
    Open();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    const std::wstring longUser(32, L'a');
    std::wstring tooLong;
    ASSERT_FALSE(CheckCredentials(longUser, L"123456", tooLong));
    struct Case {
        const char* what;
        std::wstring refusal;
        bool bStale;
        std::wstring user;
        BoxKind kind;
        std::wstring box;
        int nLogins;
    } cases[] = {
        {"page refuses", L"The port must be 1-65535.", false, L"admin", BoxKind::Warning,
         L"The port must be 1-65535.", 0},
        {"stale, not confirmed", L"", true, L"admin", BoxKind::Question, LoadStrId(304), 0},
        {"account too long", L"", false, longUser, BoxKind::Warning, tooLong, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        prompts.nLogins = 0;
        prompts.answers = {false};
        prompts.user = c.user;
        pages.strRefusal = c.refusal;
        pages.bStaleAnswer = c.bStale;
        const uint64_t nSets = sim.responder->SetRequests();
        presenter->OnApply();
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].kind, c.kind);
        EXPECT_EQ(prompts.boxes[0].text, c.box);
        EXPECT_EQ(prompts.nLogins, c.nLogins);
        EXPECT_FALSE(presenter->Session().RequestWaiting());
        EXPECT_EQ(sim.responder->SetRequests(), nSets);
    }
    // A stale page the user still wants to send: it goes.
    pages.strRefusal.clear();
    prompts.user = L"admin";
    prompts.answers = {true};
    presenter->OnApply();
    ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
}

TEST_F(MainPresenterTest, OnlyTheAnswerOfTheWaitingRequestShows) {
    // Two cameras: the first request (right account) is superseded by one to the other
    // camera with a wrong password before any answer came. The first camera's success
    // is a neighbour's answer now: no "Set success", no watch, no remembered account.
    MainFleet sim(2);
    Open();
    ASSERT_TRUE(Select(sim.Cam(1).ip));
    presenter->OnApply();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    prompts.pwd = L"wrong";
    presenter->OnApply();
    ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(124)) == 1; }));
    EXPECT_EQ(sim.responder->SetRequests(), 2u);
    EXPECT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(view.status, L"");
    EXPECT_FALSE(presenter->SettingsWatch().Active());
    std::wstring u, p;
    EXPECT_FALSE(
        presenter->Credentials().Recall(MacText(camsim::ParamsOf(sim.Cam(1)).byMacAddr), u, p));
    // Answers with nothing waiting (a late duplicate among them) show nothing either.
    for (int code : {SET_RESULT_OK, SET_RESULT_BAD_AUTH, SET_RESULT_NO_RIGHT})
        presenter->Session().PostMessage(WM_SEARCH_RESULT, zv::WPARAM(code), 0);
    ASSERT_TRUE(Run([&] { return presenter->Session().Pending() == 0; }));
    EXPECT_EQ(prompts.boxes.size(), 1u);
}

TEST_F(MainPresenterTest, SendFailuresShowOneBoxAtATimeAndASetUpFailureTheStatusLine) {
    Open();
    const std::wstring k122 = LoadStrId(122);
    int nOpen = 0;
    // While the box is open the UI thread runs on (a real box has its own event loop),
    // and the dead network fails pass after pass.
    prompts.onBox = [&](const std::wstring& text) {
        if (text != k122 || nOpen++ > 0) return;
        for (int i = 0; i < 3; ++i) presenter->Session().PostMessage(WM_SEARCH_RESULT, 2, 0);
        Run([&] { return presenter->Session().Pending() == 0; }, 2000);
    };
    presenter->Session().PostMessage(WM_SEARCH_RESULT, 2, 0);
    ASSERT_TRUE(Run([&] { return nOpen > 0 && presenter->Session().Pending() == 0; }));
    EXPECT_EQ(prompts.Count(k122), 1);
    EXPECT_EQ(presenter->Session().SendFailures(), 4);
    // Once the box is closed the next failure is told again.
    prompts.onBox = nullptr;
    presenter->Session().PostMessage(WM_SEARCH_RESULT, 2, 0);
    ASSERT_TRUE(Run([&] { return prompts.Count(k122) == 2; }));
    // The socket could not be set up: said on the status line, not in a box.
    presenter->Session().PostMessage(WM_SEARCH_RESULT, 1, 0);
    ASSERT_TRUE(Run([&] { return view.status == LoadStrId(300); }));
    EXPECT_TRUE(view.bWarning);
    EXPECT_EQ(prompts.boxes.size(), 2u);
}

TEST_F(MainPresenterTest, OneKeySetPlansAFreeHostAddressAndCancelPutsTheFieldsBack) {
    MainFleet sim(5);
    // PC 127.0.0.1/24, gateway .254, DNS .53 and .54.
    adapters.cards[0].mask = "255.255.255.0";
    const char* ips[] = {"127.0.10.53", "127.0.10.255", "127.0.10.20", "127.0.10.30", "127.0.0.30"};
    for (size_t i = 0; i < 5; ++i)
        sim.Change(i, [&](camsim::SimCamera& c) {
            c.ip = ips[i];
            c.dhcp = 0;
        });
    Open();
    struct Case {
        size_t cam;
        int nQuestion;  // 0: the rule's address is free, no question
        const wchar_t* rule;
        const wchar_t* planned;
    } cases[] = {
        {0, 207, L"127.0.0.53", L"127.0.0.55"},  // the DNS servers are taken
        {1, 208, L"127.0.0.255", L"127.0.0.2"},  // the broadcast address is no host's
        {2, 0, L"127.0.0.20", L"127.0.0.20"},
        {3, 207, L"127.0.0.30", L"127.0.0.31"},  // a listed camera has it
    };
    ASSERT_TRUE(Run([&] { return presenter->Cameras().Count() == 5; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cam);
        ASSERT_TRUE(Select(ips[c.cam]));
        prompts.boxes.clear();
        pages.planned.clear();
        pages.nRestored = 0;
        prompts.nLogins = 0;
        // Yes to 152, no to the proposal; without a proposal, the login is cancelled.
        prompts.answers = {true, false};
        prompts.bLoginOk = false;
        OneKeySet();
        ASSERT_EQ(pages.planned.size(), 1u);
        EXPECT_EQ(pages.planned[0], c.planned);
        ASSERT_EQ(prompts.boxes.size(), c.nQuestion ? 2u : 1u);
        EXPECT_EQ(prompts.boxes[0].text, LoadStrId(152));
        if (c.nQuestion) {
            EXPECT_EQ(prompts.boxes[1].text, ArgText(c.nQuestion, {c.rule, c.planned}));
        }
        EXPECT_EQ(prompts.nLogins, c.nQuestion ? 0 : 1);
        EXPECT_EQ(pages.nRestored, 1) << "the page shows the camera's own addresses again";
        EXPECT_FALSE(presenter->Session().RequestWaiting());
    }
    EXPECT_EQ(sim.responder->SetRequests(), 0u);
    // Agreed and logged in: the camera moves to the free address.
    ASSERT_TRUE(Select(ips[0]));
    prompts.answers = {true, true};
    prompts.bLoginOk = true;
    OneKeySet();
    ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
    EXPECT_EQ(sim.Cam(0).ip, "127.0.0.55");
    EXPECT_EQ(sim.Cam(0).mask, "255.255.255.0");
}

TEST_F(MainPresenterTest, OneKeySetOnAnAddressOfOtherThanFourNumbersSaysWhy) {
    Open();
    auto* block = new CameraEntry{};
    zv::CopyToField(block->params.szIP, "10.0.0");
    block->params.byMacAddr[5] = 7;
    block->bSeen = 1;
    presenter->Session().PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND,
                                     reinterpret_cast<zv::LPARAM>(block));
    ASSERT_TRUE(Select("10.0.0"));
    OneKeySet();
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].kind, BoxKind::Warning);
    EXPECT_EQ(prompts.boxes[1].text, ArgText(303, {L"127.0.0.1", L"10.0.0"}));
    EXPECT_EQ(prompts.nLogins, 0);
    EXPECT_TRUE(pages.planned.empty());
}

TEST_F(MainPresenterTest, ExportWritesEachFormOrSaysWhyAndLeavesNoFile) {
    MainFleet sim(3);
    Open();
    ASSERT_TRUE(Run([&] { return presenter->Cameras().Count() == 3; }));
    EXPECT_TRUE(view.bExportEnabled);
    const fs::path dir = TempDir();
    struct Case {
        const char* name;
        int nType;
        const char* head;                   // how the file starts
    } cases[] = {{"a.txt", 1, "1       "},  // the typed extension wins over the type
                 {"b.csv", 0, "mode,name,ip"},
                 {"c.json", 0, "["},
                 {"d", 2, "["}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        prompts.path = path.wstring();
        prompts.nType = c.nType;
        presenter->OnExport();
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_EQ(prompts.proposed, L"ipcam.txt");
        EXPECT_EQ(prompts.nTypes, 3);
        const std::string text = ReadFile(path);
        EXPECT_EQ(text.rfind(c.head, 0), 0u) << text.substr(0, 40);
        for (size_t i = 0; i < 3; ++i) EXPECT_NE(text.find(sim.Cam(i).ip), std::string::npos);
        fs::remove(path);
    }
    EXPECT_TRUE(FilesIn(dir).empty());
    // The list busy with another walker: a box, and no file (not even an empty one).
    prompts.path = (dir / "busy.txt").wstring();
    ASSERT_TRUE(presenter->Cameras().TryLock());
    presenter->OnExport();
    presenter->Cameras().Unlock();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, LoadStrId(302));
    EXPECT_TRUE(FilesIn(dir).empty());
    // A place that cannot be written: a box naming it, nothing left behind.
    prompts.boxes.clear();
    prompts.path = (dir / "missing" / "x.csv").wstring();
    presenter->OnExport();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(prompts.boxes[0].text, ArgText(301, {prompts.path}));
    EXPECT_TRUE(FilesIn(dir).empty());
    // Cancelled: nothing.
    prompts.boxes.clear();
    prompts.path.clear();
    presenter->OnExport();
    EXPECT_TRUE(prompts.boxes.empty());
    fs::remove_all(dir);
}

TEST_F(MainPresenterTest, ClosingDuringAnUpgradeAsksWhatStoppingMeans) {
    Open();
    struct Case {
        bool bRunning, bAccepted, bAnswer;
        int nQuestion;  // 0: none asked
        bool bCloses;
    } cases[] = {{false, false, false, 0, true},
                 {true, false, false, 198, false},
                 {true, false, true, 198, true},
                 {true, true, false, 305, false},
                 {true, true, true, 305, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nQuestion);
        prompts.boxes.clear();
        pages.bUpgrade = c.bRunning;
        pages.bAccepted = c.bAccepted;
        prompts.answers = {c.bAnswer};
        EXPECT_EQ(presenter->ConfirmClose(), c.bCloses);
        ASSERT_EQ(prompts.boxes.size(), c.nQuestion ? 1u : 0u);
        if (c.nQuestion) {
            EXPECT_EQ(prompts.boxes[0].text, LoadStrId(c.nQuestion));
        }
    }
}

TEST_F(MainPresenterTest, FindReadsTheAdaptersAgainAndSaysWhenTheAddressIsGone) {
    MainFleet sim(2);
    Open();
    ASSERT_TRUE(Run([&] { return presenter->Cameras().Count() == 2; }));
    adapters.cards[0].ip.clear();
    presenter->OnFind();
    EXPECT_FALSE(presenter->Session().IsRunning());
    EXPECT_EQ(view.count, LoadStrId(200));
    EXPECT_EQ(view.status, LoadStrId(306));
    EXPECT_TRUE(view.bWarning);
    EXPECT_EQ(presenter->Cameras().Count(), 0);
    EXPECT_EQ(view.addresses[0], L"");
    // The address is back: Find searches from it again.
    adapters.cards[0].ip = "127.0.0.1";
    presenter->OnFind();
    EXPECT_TRUE(presenter->Session().IsRunning());
    EXPECT_EQ(view.status, L"");
    ASSERT_TRUE(Run([&] { return presenter->Cameras().Count() == 2; }));
    EXPECT_EQ(view.count, CountText(2));
    // The address goes while the search runs: the next pass cannot set up its socket,
    // and the adapters are read again.
    adapters.cards[0].ip.clear();
    presenter->Session().PostMessage(WM_SEARCH_RESULT, 1, 0);
    ASSERT_TRUE(Run([&] { return view.status == LoadStrId(306); }));
    EXPECT_FALSE(presenter->Session().IsRunning());
    EXPECT_EQ(view.count, LoadStrId(200));
}

TEST_F(MainPresenterTest, PagesFollowTheSelectedCamerasNewValues) {
    MainFleet sim(2);
    Open();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    ASSERT_TRUE(pages.bShown);
    sim.Change(0, [](camsim::SimCamera& c) { c.name = "Moved on"; });
    sim.Change(1, [](camsim::SimCamera& c) { c.name = "Not ours"; });
    ASSERT_TRUE(Run([&] {
        return !pages.refreshed.empty() &&
               zv::FieldText(pages.refreshed.back().params.szName) == "Moved on";
    }));
    for (const CameraEntry& e : pages.refreshed)
        EXPECT_EQ(zv::FieldText(e.params.szIP), sim.Cam(0).ip) << "only the selected camera";
}

TEST_F(MainPresenterTest, AWebPageThatDoesNotOpenGivesTheAddressToCopy) {
    MainFleet sim(1);
    sim.Change(0, [](camsim::SimCamera& c) { c.httpPort = 8080; });
    Open();
    const int row = RowOf(sim.Cam(0).ip);
    ASSERT_GE(row, 0);
    prompts.bUrlOk = false;
    presenter->OnOpenWebPage(row);
    const std::wstring url = L"http://" + W(sim.Cam(0).ip) + L":8080";
    ASSERT_EQ(prompts.urls.size(), 1u);
    EXPECT_EQ(prompts.urls[0], url);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, LoadStrId(199) + L"\n" + url);
    prompts.bUrlOk = true;
    presenter->OnOpenWebPage(row);
    EXPECT_EQ(prompts.boxes.size(), 1u);
}

// The General page's Open button opens its field's text trimmed, never past the camera's
// 128-byte field.
TEST(WebAddressOfFieldTest, TrimsAndKeepsWithinTheCameraField) {
    const std::wstring long200(200, L'a');
    const struct {
        std::wstring field, want;
    } cases[] = {
        {L"  http://10.0.0.5:8080 \t", L"http://10.0.0.5:8080"},
        {L"", L""},
        {long200, std::wstring(127, L'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddressOfField(c.field), c.want) << c.field.size();
}

}  // namespace
