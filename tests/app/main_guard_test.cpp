// The window's One Key Set and Apply ask the link before a camera moves: the next free
// address when a device answers for the rule's, a typed address refused naming the MAC
// that answers, and a check the user overtook (another camera, another adapter, the
// window closed or gone) sending nothing and showing nothing later.
#include <arpa/inet.h>

#include <array>
#include <map>

#include "app/main_texts.h"
#include "main_fixture.h"

namespace {

const uint8_t kPrinterMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// The link as the test sets it: who answers at which address (every other address is
// nOther), and a gate that holds each check until the test opens it.
struct HeldLink {
    std::mutex mu;
    std::condition_variable cv;
    std::map<std::wstring, std::array<uint8_t, 6>> taken;
    NeighbourState nOther = NeighbourState::kFree;
    bool bHold = false;
    int nEntered = 0;

    void Taken(const std::wstring& ip) {
        std::copy(kPrinterMac, kPrinterMac + 6, taken[ip].begin());
    }
    bool WaitEntered(int n) {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(10), [&] { return nEntered >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lk(mu);
        bHold = false;
        cv.notify_all();
    }
};

NeighbourChecker Answering(std::shared_ptr<HeldLink> link) {
    return [link](in_addr, const std::vector<in_addr>& targets) {
        std::unique_lock<std::mutex> lk(link->mu);
        ++link->nEntered;
        link->cv.notify_all();
        link->cv.wait(lk, [&] { return !link->bHold; });
        std::vector<NeighbourAnswer> out(targets.size());
        for (size_t i = 0; i < targets.size(); ++i) {
            auto it = link->taken.find(Ipv4Text(ntohl(targets[i].s_addr)));
            out[i].nState = it == link->taken.end() ? link->nOther : NeighbourState::kTaken;
            if (it != link->taken.end())
                std::copy(it->second.begin(), it->second.end(), out[i].byMac);
        }
        return out;
    };
}

class MainGuardTest : public MainPresenterTest {
protected:
    void OpenOnLink() {
        Open();
        presenter->SetNeighbourChecker(Answering(link));
    }
    // What the window showed while the login was open.
    void RecordAtLogin() {
        prompts.onLogin = [this] {
            statusAtLogin = view.status;
            bCommandsAtLogin = view.bCommands;
        };
    }
    std::shared_ptr<HeldLink> link = std::make_shared<HeldLink>();
    std::wstring statusAtLogin;
    bool bCommandsAtLogin = false;
};

std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST_F(MainGuardTest, OneKeySetSendsTheNextAddressNobodyAnswersFor) {
    // PC 127.0.0.1/24; camera 2 already sits at camera 1's rule address.
    MainFleet sim(4);
    adapters.cards[0].mask = "255.255.255.0";
    const char* ips[] = {"127.0.10.20", "127.0.10.30", "127.0.0.30", "127.0.10.40"};
    for (size_t i = 0; i < 4; ++i)
        sim.Change(i, [&](camsim::SimCamera& c) {
            c.ip = ips[i];
            c.dhcp = 0;
        });
    OpenOnLink();
    const std::wstring mac = MacText(kPrinterMac);
    struct Case {
        size_t cam;
        std::vector<std::wstring> taken;  // answered by the printer
        NeighbourState nOther;
        std::wstring box;     // the proposal ("": none asked)
        std::wstring status;  // the status line while the login is open ("": as before)
        std::string sent;
    } cases[] = {
        {0,
         {L"127.0.0.20"},
         NeighbourState::kFree,
         ArgText(445, {L"127.0.0.20", mac, L"127.0.0.21"}),
         L"",
         "127.0.0.21"},
        // The rule's address is a listed camera's, the next one the printer's.
        {1,
         {L"127.0.0.31"},
         NeighbourState::kFree,
         ArgText(440, {L"127.0.0.31", mac}) + L"\n\n" +
             ArgText(207, {L"127.0.0.30", L"127.0.0.32"}),
         L"",
         "127.0.0.32"},
        // Nothing could tell: the rule's address, said so.
        {3, {}, NeighbourState::kUnknown, L"", ArgText(441, {L"127.0.0.40"}), "127.0.0.40"},
    };
    ASSERT_TRUE(Run([&] { return presenter->Flags().size() == 4; }));
    RecordAtLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        link->taken.clear();
        for (const std::wstring& ip : c.taken) link->Taken(ip);
        link->nOther = c.nOther;
        ASSERT_TRUE(Select(ips[c.cam]));
        const std::wstring shown = view.status;  // why the camera is flagged
        prompts.boxes.clear();
        prompts.nLogins = 0;
        OneKeySet();
        ASSERT_EQ(prompts.nLogins, 1);
        EXPECT_TRUE(bCommandsAtLogin);
        EXPECT_EQ(statusAtLogin, c.status.empty() ? shown : c.status);
        ASSERT_EQ(prompts.boxes.size(), c.box.empty() ? 1u : 2u);
        if (!c.box.empty()) {
            EXPECT_EQ(prompts.boxes[1].text, c.box);
        }
        ASSERT_TRUE(Run([&] { return sim.Cam(c.cam).ip == c.sent; })) << sim.Cam(c.cam).ip;
        ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
        // Seen there: the watch is over before the next camera's turn.
        ASSERT_TRUE(Run([&] { return !presenter->SettingsWatch().Active(); }));
    }
}

TEST_F(MainGuardTest, ApplyOntoAnAddressADeviceAnswersForIsRefusedNamingIt) {
    MainFleet sim(3);
    OpenOnLink();
    RecordAtLogin();
    const std::wstring mac = MacText(kPrinterMac);
    struct Case {
        size_t cam;
        NeighbourState nState;  // of the new address
        std::string newIp;
        std::wstring refusal;  // the warning box ("": sent)
        std::wstring status;   // while the login is open
    } cases[] = {
        {0, NeighbourState::kFree, "127.0.10.201", L"", L""},
        {1, NeighbourState::kUnknown, "127.0.10.202", L"", ArgText(443, {L"127.0.10.202"})},
        {2, NeighbourState::kTaken, "127.0.10.203", ArgText(442, {L"127.0.10.203", mac}), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newIp);
        const camsim::SimCamera before = sim.Cam(c.cam);
        link->taken.clear();
        if (c.nState == NeighbourState::kTaken) link->Taken(W(c.newIp));
        link->nOther = c.nState == NeighbourState::kUnknown ? c.nState : NeighbourState::kFree;
        ASSERT_TRUE(Select(before.ip));
        prompts.boxes.clear();
        prompts.nLogins = 0;
        pages.strIP = c.newIp;
        const uint64_t nSets = sim.responder->SetRequests();
        const int nChecks = link->nEntered;
        presenter->OnApply();
        ASSERT_TRUE(Run([&] { return !presenter->AddressChecking(); }, 10000));
        EXPECT_EQ(link->nEntered, nChecks + 1);
        if (!c.refusal.empty()) {
            ASSERT_EQ(prompts.boxes.size(), 1u);
            EXPECT_EQ(prompts.boxes[0].kind, BoxKind::Warning);
            EXPECT_EQ(prompts.boxes[0].text, c.refusal);
            EXPECT_EQ(prompts.nLogins, 0);
            EXPECT_FALSE(presenter->Session().RequestWaiting());
            EXPECT_EQ(sim.responder->SetRequests(), nSets);
            EXPECT_EQ(sim.Cam(c.cam).ip, before.ip);
            EXPECT_TRUE(view.bCommands) << "the camera stays selected, its commands usable";
            continue;
        }
        EXPECT_EQ(prompts.nLogins, 1);
        EXPECT_EQ(statusAtLogin, c.status);
        ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(123)) == 1; }));
        EXPECT_EQ(sim.Cam(c.cam).ip, c.newIp);
        ASSERT_TRUE(Run([&] { return !presenter->SettingsWatch().Active(); }));
    }
    // An Apply that keeps the address asks nothing of the link.
    pages.strIP.clear();
    prompts.nLogins = 0;
    const int nChecks = link->nEntered;
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    presenter->OnApply();
    EXPECT_FALSE(presenter->AddressChecking());
    EXPECT_EQ(prompts.nLogins, 1);
    EXPECT_EQ(link->nEntered, nChecks);
}

TEST_F(MainGuardTest, ACheckTheUserOvertookSendsNothingAndShowsNothingLater) {
    MainFleet sim(1);
    adapters.cards.push_back({"Second adapter", "127.0.0.2", "255.0.0.0", "127.0.0.254"});
    struct Case {
        const char* what;
        std::function<void()> overtake;
        bool bShown;  // the window still shows what it is told
    } cases[] = {
        {"deselected", [&] { presenter->OnRowSelected(-1); }, true},
        {"another adapter", [&] { presenter->OnAdapterChanged(1); }, true},
        {"closed", [&] { presenter->Close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link = std::make_shared<HeldLink>();
        link->bHold = true;
        OpenOnLink();
        ASSERT_TRUE(Select(sim.Cam(0).ip));
        prompts.boxes.clear();
        prompts.nLogins = 0;
        pages.planned.clear();
        presenter->OnOneKeySet();
        ASSERT_TRUE(link->WaitEntered(1));
        // While the link is asked: said so, and the commands wait.
        EXPECT_TRUE(presenter->AddressChecking());
        EXPECT_EQ(view.status, LoadStrId(444));
        EXPECT_FALSE(view.bCommands);
        c.overtake();
        link->Open();
        ASSERT_TRUE(Run([&] { return !presenter->AddressChecking(); }, 10000));
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].text, LoadStrId(152));
        EXPECT_EQ(prompts.nLogins, 0);
        EXPECT_TRUE(pages.planned.empty());
        if (c.bShown) {
            EXPECT_NE(view.status, LoadStrId(444));
        }
        EXPECT_FALSE(presenter->Session().RequestWaiting());
        EXPECT_EQ(sim.responder->SetRequests(), 0u);
        presenter.reset();
    }
}

TEST_F(MainGuardTest, ThePresenterGoingDuringACheckLeavesItsWorkerHarmless) {
    MainFleet sim(1);
    link->bHold = true;
    OpenOnLink();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    presenter->OnOneKeySet();
    ASSERT_TRUE(link->WaitEntered(1));
    presenter.reset();  // returns at once: nobody waits for the worker
    const int nPosts = dispatcher.Posts();
    link->Open();
    // The worker let go of its checker: it is over, and left nothing for the UI thread
    // that would reach the presenter gone.
    ASSERT_TRUE(Run([&] { return link.use_count() == 1 && dispatcher.Idle(); }, 10000))
        << link.use_count();
    EXPECT_EQ(dispatcher.Posts(), nPosts);
    EXPECT_EQ(prompts.nLogins, 0);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, LoadStrId(152));
    EXPECT_EQ(sim.responder->SetRequests(), 0u);
}

}  // namespace
