// After a camera accepted a settings request: the window watches the search passes
// until the camera shows the settings sent (or says it did not within the wait), and the
// account the camera accepted fills the next login for it and the Smart Upgrade fields.
#include <QLabel>

#include "camlist/camera_list.h"
#include "camlist/settings_verify.h"
#include "commands_fixture.h"
#include "gui/services/ui_string.h"
#include "gui/upgrade/smart_upgrade_page.h"

namespace {

// A camera that takes the new address is seen there: the status line says so and the
// camera stays selected at its new row, also once its old row is gone. A camera that
// accepts and keeps its old settings is reported not seen, once the wait is over.
TEST_F(CommandsTest, AcceptedChangeIsWatchedUntilTheCameraShowsIt) {
    for (bool bIgnores : {false, true}) {
        SCOPED_TRACE(bIgnores ? "the camera ignores the settings" : "the camera takes them");
        SimFleet sim(3);
        sim.fleet.With([&](std::vector<camsim::SimCamera>& v) { v[1].ignoreSettings = bIgnores; });
        boxes.m_boxes.clear();
        Open();
        const camsim::SimCamera before = Cam(sim, 1);
        const QString mac = QString::fromStdString(MacOf(before));
        ASSERT_TRUE(Select(before.ip));
        // Loopback addresses are no camera's: the camera moves to a private one (it still
        // answers on loopback, with the new address in its reply).
        Page().SetAddressFields(L"10.1.0.77", L"255.255.0.0", L"10.1.0.1", L"10.1.0.2",
                                L"10.1.0.3");
        Page().m_editPort->setText("8081");
        LoginAnswer login("admin", "123456", true);
        Press("btn1_apply");
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count(L"Set success") == 1; }, 3000));
        const uint64_t nAcceptedMs = zv::TickCount64();
        QLabel* status = dlg->StatusLine();
        if (!bIgnores) {
            const QString seen = Str(202).arg(mac, "10.1.0.77:8081");
            ASSERT_TRUE(WaitUntil([&] { return status->text() == seen; }, 3000))
                << status->text().toStdString();
            const int r = RowOf("10.1.0.77");
            ASSERT_GE(r, 0);
            EXPECT_EQ(dlg->Cameras().CurSel(), r);
            EXPECT_TRUE(list->selectionModel()->isRowSelected(r, {}));
            ASSERT_NE(Page().ShownCamera(), nullptr);
            EXPECT_EQ(std::string(Page().ShownCamera()->params.szIP), "10.1.0.77");
            EXPECT_EQ(Page().ShownCamera()->params.nHttpPort, 8081);
            // The old row goes at a later prune; the selection and the notice stay.
            ASSERT_TRUE(WaitUntil([&] { return RowOf(before.ip) < 0; }, 3000));
            EXPECT_EQ(dlg->Cameras().CurSel(), RowOf("10.1.0.77"));
            EXPECT_EQ(status->text(), seen);
        } else {
            EXPECT_EQ(status->text(), Str(201).arg(mac));
            const QString notSeen = Str(203).arg(mac, "10");
            ASSERT_TRUE(WaitUntil([&] { return status->text() == notSeen; }, 5000))
                << status->text().toStdString();
            EXPECT_GE(zv::TickCount64() - nAcceptedMs + 50, kVerifyMs) << "not before the wait";
            EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(176, 0, 0));
            EXPECT_EQ(RowOf("10.1.0.77"), -1);
            EXPECT_EQ(dlg->Cameras().CurSel(), RowOf(before.ip));
        }
        EXPECT_EQ(boxes.m_boxes.size(), 1u) << "no box beyond the camera's answer";
        dlg.reset();
    }
}

// Only an account the camera accepted is remembered, for that camera only.
TEST_F(CommandsTest, AcceptedAccountFillsTheNextLoginAndTheSmartUpgradeFields) {
    SimFleet sim(2);
    Open();
    auto* smartUser = dlg->PageSmart()->findChild<QLineEdit*>("edt1067_account");
    auto* smartPwd = dlg->PageSmart()->findChild<QLineEdit*>("edt1068_password");
    ASSERT_TRUE(Select(sim.cams[0].ip));
    struct Step {
        const char* user;
        const char* pwd;
        const wchar_t* box;
        const char* offeredUser;
        const char* offeredPwd;
    };
    const Step steps[] = {
        {"admin", "wrong", L"ERROR Incorrect username or password", "admin", ""},
        {" admin ", "123456", L"Set success", "admin", ""},  // the refused one was not kept
        {"admin", "123456", L"Set success", "admin", "123456"},
    };
    for (const Step& s : steps) {
        LoginAnswer login(s.user, s.pwd, true);
        const int nBefore = boxes.Count(s.box);
        Press("btn1_apply");
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count(s.box) == nBefore + 1; }, 3000)) << s.pwd;
        EXPECT_EQ(login.offeredUser, s.offeredUser) << s.pwd;
        EXPECT_EQ(login.offeredPwd, s.offeredPwd) << s.pwd;
    }
    // Another camera starts with the defaults, in the login and on the Smart Upgrade page.
    ASSERT_TRUE(Select(sim.cams[1].ip));
    EXPECT_EQ(smartPwd->text(), "402613");
    {
        LoginAnswer login("admin", "123456", false);
        Press("btn1_apply");
        EXPECT_EQ(login.offeredPwd, "");
    }
    // Back on the first camera: the page's fields show what it accepted.
    ASSERT_TRUE(Select(sim.cams[0].ip));
    EXPECT_EQ(smartUser->text(), "admin");
    EXPECT_EQ(smartPwd->text(), "123456");
}

}  // namespace
