// Commands of the main window that end without a change: a camera refusing the account,
// the user cancelling at a question or the login, a camera gone while the login was open.
// Nothing may reach the camera and nothing may be told as a success.
#include <gtest/gtest.h>

#include "base/app_messages.h"
#include "camlist/camera_list.h"
#include "main_fixture.h"

namespace {

TEST_F(MainPresenterTest, ARefusedAccountShowsItsBoxAndTheCameraKeepsItsSettings) {
    MainFleet sim(1);
    Open();
    const camsim::SimCamera before = sim.Cam(0);
    const std::wstring mac = MacText(camsim::ParamsOf(before).byMacAddr);
    struct Case {
        const wchar_t* user;
        const wchar_t* pwd;
        int nBox;
    } cases[] = {{L"admin", L"wrong", 124}, {L"guest", L"guest", 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBox);
        ASSERT_TRUE(Select(before.ip));
        prompts.boxes.clear();
        prompts.user = c.user;
        prompts.pwd = c.pwd;
        pages.strName = "Refused";
        presenter->OnApply();
        ASSERT_TRUE(Run([&] { return prompts.Count(LoadStrId(c.nBox)) == 1; }));
        EXPECT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.Cam(0).name, before.name);
        EXPECT_TRUE(sim.Cam(0).lastSetBlock.empty());
        EXPECT_FALSE(presenter->SettingsWatch().Active());
        std::wstring u, p;
        EXPECT_FALSE(presenter->Credentials().Recall(mac, u, p));
    }
    EXPECT_EQ(prompts.Count(LoadStrId(123)), 0);
}

// The camera falls silent while the login is open and is pruned (the pages are cleared),
// then answers again: the request would carry a cleared page, so none goes out.
TEST_F(MainPresenterTest, ApplySendsNothingWhenTheCameraWasPrunedDuringTheLogin) {
    MainFleet sim(2);
    Open();
    const std::string ip = sim.Cam(0).ip;
    ASSERT_TRUE(Select(ip));
    bool bPruned = false;
    prompts.onLogin = [&] {
        sim.Change(0, [](camsim::SimCamera& c) { c.silent = true; });
        bPruned = Run([&] { return !pages.bShown && RowOf(ip, 0) < 0; }, 5000);
        sim.Change(0, [](camsim::SimCamera& c) { c.silent = false; });
    };
    presenter->OnApply();
    prompts.onLogin = nullptr;
    ASSERT_TRUE(bPruned);
    EXPECT_EQ(prompts.nLogins, 1);
    ASSERT_GE(RowOf(ip), 0) << "listed again";
    EXPECT_EQ(sim.responder->SetRequests(), 0u);
    EXPECT_TRUE(sim.Cam(0).lastSetBlock.empty());
    EXPECT_FALSE(presenter->Session().RequestWaiting());
}

// Apply cancelled at the login; One Key Set on a DHCP camera (a warning before anything
// is asked) and cancelled at its question: none of them sends.
TEST_F(MainPresenterTest, CancelledCommandsAndOneKeySetOnADhcpCameraSendNothing) {
    MainFleet sim(4);  // camera 3 is in DHCP mode
    Open();
    ASSERT_TRUE(Select(sim.Cam(0).ip));
    prompts.bLoginOk = false;
    presenter->OnApply();
    EXPECT_EQ(prompts.nLogins, 1);
    EXPECT_TRUE(prompts.boxes.empty());

    prompts.bLoginOk = true;
    prompts.nLogins = 0;
    ASSERT_TRUE(Select(sim.Cam(3).ip));
    presenter->OnOneKeySet();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(prompts.boxes[0].text, LoadStrId(151));
    EXPECT_EQ(prompts.nLogins, 0);
    EXPECT_TRUE(pages.planned.empty());

    ASSERT_TRUE(Select(sim.Cam(0).ip));
    prompts.boxes.clear();
    prompts.answers = {false};
    presenter->OnOneKeySet();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, BoxKind::Question);
    EXPECT_EQ(prompts.boxes[0].text, LoadStrId(152));
    EXPECT_EQ(prompts.nLogins, 0);

    // Any request would have arrived within a few search passes.
    Run([] { return false; }, 600);
    EXPECT_EQ(sim.responder->SetRequests(), 0u);
    EXPECT_FALSE(presenter->Session().RequestWaiting());
}

}  // namespace
