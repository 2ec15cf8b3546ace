#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "base/clock.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/controls/xp_button.h"
#include "gui/services/ui_string.h"
#include "gui/upgrade/job_text.h"
#include "gui/upgrade/manual_upgrade_dialog.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "upgrade_ui_fixture.h"

namespace {

class ManualUpgradeTest : public UpgradeUiTest {
protected:
    std::unique_ptr<CManualUpgd> MakeDialog(size_t cam) {
        auto dlg = std::make_unique<CManualUpgd>();
        dlg->m_entry = EntryOf(cam);
        dlg->m_strUser = L"admin";
        dlg->m_strPwd = L"123456";
        QObject::connect(dlg.get(), &QDialog::finished, [this](int r) { m_nResult = r; });
        dlg->show();
        return dlg;
    }
    void Choose(CManualUpgd& dlg, const std::string& path, int kind) {
        CChosenFile chosen(QString::fromStdString(path));
        QTest::mouseClick(dlg.findChild<CXPButton*>("btn1062_open"), Qt::LeftButton);
        EXPECT_EQ(chosen.m_filter, "Firmware(*.bin)");
        QTest::mouseClick(dlg.findChild<QRadioButton*>(kind ? "rad1060_system" : "rad1059_web"),
                          Qt::LeftButton);
        EXPECT_EQ(dlg.m_nFirmwareKind, kind);
    }
    int m_nResult = -1;
};

// Both kinds: the file arrives byte for byte through its CGI, the status line counts the
// upload and then the restart, the progress bar has reached the file's size when the
// result box says done, and the dialog closes with OK.
TEST_F(ManualUpgradeTest, UploadArrivesAndTheDialogReportsAndCloses) {
    StartFleet(1, [](size_t, camsim::SimCamera& c) { c.httpPort = 8081; });
    struct Case {
        int kind;
        const char* cgi;
        int nUploading, nRebooting;
    } cases[] = {{0, "upgrade_htmls.cgi", 170, 171}, {1, "upgrade_firmware.cgi", 173, 174}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cgi);
        CHeldBoxes boxes;
        std::string md5;
        const long long size = 300 * 1024 + c.kind;
        const std::string path = MakeFile(size_t(size), md5);
        auto dlg = MakeDialog(0);
        EXPECT_EQ(dlg->windowTitle(), Str(161));
        EXPECT_TRUE(dlg->StatusLine()->text().isEmpty());
        QProgressBar* bar = dlg->UploadBar();
        EXPECT_EQ(bar->value(), 0);
        int nBarAtResult = -1;
        QString barText;
        boxes.m_holdKinds = {BoxKind::Information};
        boxes.m_onShow = [&] {
            nBarAtResult = bar->value();
            barText = bar->text();
            boxes.Release(true);
        };
        Choose(*dlg, path, c.kind);
        EXPECT_EQ(dlg->findChild<QLineEdit*>("edt1061_file")->text().toStdString(), path);
        m_nResult = -1;
        QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
        EXPECT_FALSE(dlg->findChild<CXPButton*>("btn1_upgrade")->isEnabled());
        std::vector<int> rebootCounts;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QString line = dlg->StatusLine()->text();
                if (line.startsWith(Str(c.nRebooting))) {
                    const int n = TrailingNumber(line);
                    if (rebootCounts.empty() || rebootCounts.back() != n) rebootCounts.push_back(n);
                }
                return m_nResult != -1;
            },
            30000));
        EXPECT_EQ(m_nResult, QDialog::Accepted);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{Str(176)});
        EXPECT_EQ(nBarAtResult, bar->maximum());
        EXPECT_EQ(barText, Str(213).arg(size).arg(size));
        ASSERT_GE(rebootCounts.size(), 3u);
        EXPECT_TRUE(std::is_sorted(rebootCounts.begin(), rebootCounts.end()));
        const camsim::SimCamera cam = Cam(0);
        EXPECT_EQ(cam.uploadCgi, c.cgi);
        EXPECT_EQ(cam.uploadSize, 300u * 1024 + c.kind);
        EXPECT_EQ(cam.uploadMd5, md5);
    }
}

TEST_F(ManualUpgradeTest, NoFileShowsBoxAndSendsNothing) {
    StartFleet(1);
    CHeldBoxes boxes;
    auto dlg = MakeDialog(0);
    QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{Str(168)});
    Pump(200);
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_FALSE(dlg->Upgrade().IsJobRunning());
    EXPECT_TRUE(dlg->findChild<CXPButton*>("btn1_upgrade")->isEnabled());
    EXPECT_TRUE(Cam(0).uploadCgi.empty());
    EXPECT_EQ(m_nResult, -1);
}

// A file that is gone (or cannot be read) is told as such before any connection; the
// dialog stays open for another choice.
TEST_F(ManualUpgradeTest, UnreadableFileIsToldBeforeAnyConnection) {
    StartFleet(1);
    CHeldBoxes boxes;
    std::string md5;
    const std::string path = MakeFile(1024, md5);
    std::remove(path.c_str());
    auto dlg = MakeDialog(0);
    Choose(*dlg, path, 1);
    QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{Str(352) + " " + QString::fromStdString(path)});
    EXPECT_FALSE(dlg->IsRunning());
    EXPECT_EQ(dlg->Upgrade().StatusRequest().nState, 0);  // the camera was never asked
    EXPECT_TRUE(dlg->findChild<CXPButton*>("btn1_upgrade")->isEnabled());
    EXPECT_TRUE(Cam(0).uploadCgi.empty());
    EXPECT_EQ(m_nResult, -1);
}

// Enter on the focused Upgrade button and Escape on the dialog are dropped: no job, no
// box, the dialog stays open.
TEST_F(ManualUpgradeTest, EnterAndEscapeDoNothing) {
    StartFleet(1);
    CHeldBoxes boxes;
    auto dlg = MakeDialog(0);
    auto* upgrade = dlg->findChild<CXPButton*>("btn1_upgrade");
    upgrade->setFocus();
    QTest::keyClick(upgrade, Qt::Key_Return);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg->findChild<QLineEdit*>("edt1061_file"), Qt::Key_Enter);
    EXPECT_TRUE(boxes.m_boxes.empty());
    EXPECT_EQ(m_nResult, -1);
    EXPECT_TRUE(dlg->isVisible());
}

// A refused account ends the job with its box and is not remembered; an accepted one is
// remembered for the camera in the main window (the next login for it starts with it).
TEST_F(ManualUpgradeTest, WrongPasswordReportsAndClosesAndOnlyAnAcceptedAccountIsKept) {
    StartFleet(1);
    CHeldBoxes boxes;
    CFakeAdapters none{{}};
    CZarvonDlg mainDlg(nullptr, &none);
    const std::wstring mac = upgui::MacText(EntryOf(0).params);
    std::string md5;
    const std::string path = MakeFile(4096, md5);
    for (const wchar_t* pwd : {L"wrong", L"123456"}) {
        boxes.m_boxes.clear();
        m_nResult = -1;
        auto dlg = MakeDialog(0);
        dlg->m_context = mainDlg.Presenter().JobContext();
        dlg->m_strPwd = pwd;
        Choose(*dlg, path, 1);
        QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return m_nResult != -1; }, 20000));
        std::wstring user, kept;
        const bool bKept = mainDlg.Credentials().Recall(mac, user, kept);
        if (std::wstring(pwd) == L"wrong") {
            EXPECT_EQ(boxes.Texts(), std::vector<QString>{Str(124)});
            EXPECT_TRUE(Cam(0).uploadCgi.empty());
            EXPECT_FALSE(bKept);
        } else {
            EXPECT_EQ(boxes.Texts(), std::vector<QString>{Str(176)});
            ASSERT_TRUE(bKept);
            EXPECT_EQ(user, L"admin");
            EXPECT_EQ(kept, L"123456");
        }
    }
    mainDlg.done(0);
}

// Exit while the upload's request runs asks first: Cancel keeps the job running; OK
// aborts the request at once, with no other box and no thread left. The focus never
// passed to Exit by itself when Upgrade greyed.
TEST_F(ManualUpgradeTest, ExitDuringTheUploadAsksAndOnlyOkAborts) {
    StartFleet(1);
    zv::SetTimeScale(1);
    CHeldBoxes boxes;
    std::string md5;
    const std::string path = MakeFile(64 * 1024, md5);
    const int threadsBefore = ProcessThreads();
    auto dlg = MakeDialog(0);
    Choose(*dlg, path, 0);
    // The answer to the upload comes slowly: the request is still running when Exit comes.
    Change(0, [](camsim::SimCamera& c) {
        c.webFault = camsim::kFaultChunked;
        c.faultChunks = 2;
        c.faultDelayMs = 4000;
    });
    auto* exit = dlg->findChild<CXPButton*>("btn2_exit");
    auto* upgrade = dlg->findChild<CXPButton*>("btn1_upgrade");
    upgrade->setFocus();
    QTest::mouseClick(upgrade, Qt::LeftButton);
    EXPECT_FALSE(upgrade->isEnabled());
    EXPECT_NE(dlg->focusWidget(), exit);
    EXPECT_NE(dlg->focusWidget(), upgrade);
    ASSERT_TRUE(WaitUntil([&] { return dlg->Upgrade().m_nStatus == 32; }, 15000));

    boxes.m_bAnswer = false;
    QTest::mouseClick(exit, Qt::LeftButton);
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].first, BoxKind::Question);
    EXPECT_EQ(boxes.m_boxes[0].second, Str(198));
    EXPECT_EQ(m_nResult, -1);
    EXPECT_TRUE(dlg->Upgrade().IsJobRunning());
    EXPECT_EQ(dlg->Upgrade().m_nStatus, 32);

    boxes.m_bAnswer = true;
    Pump(300);
    const auto t0 = std::chrono::steady_clock::now();
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
    EXPECT_EQ(m_nResult, QDialog::Rejected);
    EXPECT_FALSE(dlg->Upgrade().IsJobRunning());
    // The aborted upload ends as aborted, not as a failed upload the camera is blamed for.
    EXPECT_EQ(dlg->Upgrade().m_nStatus, UPG_STATUS_ABORTED);
    dlg.reset();
    Pump(100);
    EXPECT_EQ(boxes.m_boxes.size(), 2u) << "the two questions and nothing else";
    EXPECT_TRUE(WaitUntil([&] { return ProcessThreads() <= threadsBefore; }, 5000));
}

// Exit once the camera took the file and restarts: the question says the camera installs
// it anyway (not the question of a running upload); Cancel keeps the dialog.
TEST_F(ManualUpgradeTest, ExitAfterTheCameraTookTheFileSaysItInstallsAnyway) {
    StartFleet(1, [](size_t, camsim::SimCamera& c) { c.restartMs = 600000; });
    CHeldBoxes boxes;
    std::string md5;
    const std::string path = MakeFile(4096, md5);
    auto dlg = MakeDialog(0);
    Choose(*dlg, path, 0);
    QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return dlg->StatusLine()->text().startsWith(Str(171)); }, 20000))
        << dlg->StatusLine()->text().toStdString();
    auto* exit = dlg->findChild<CXPButton*>("btn2_exit");
    boxes.m_bAnswer = false;
    QTest::mouseClick(exit, Qt::LeftButton);
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].first, BoxKind::Question);
    EXPECT_EQ(boxes.m_boxes[0].second, Str(305));
    EXPECT_EQ(m_nResult, -1);
    boxes.m_bAnswer = true;
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(m_nResult, QDialog::Rejected);
}

// Exit while the result box is open: the timer's wait ends, the dialog ends with the
// cancel result and the late answer of the box changes nothing.
TEST_F(ManualUpgradeTest, ExitWhileTheResultBoxIsOpen) {
    StartFleet(1);
    CHeldBoxes boxes;
    boxes.m_holdKinds = {BoxKind::Information};
    std::string md5;
    const std::string path = MakeFile(4096, md5);
    const int threadsBefore = ProcessThreads();
    auto dlg = MakeDialog(0);
    dlg->m_strPwd = L"wrong";  // a quick final status
    Choose(*dlg, path, 0);
    bool bClosed = false;
    boxes.m_onShow = [&] {
        dlg->reject();
        bClosed = true;
        boxes.Release(true);  // the late answer, after the dialog ended
    };
    QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return bClosed; }, 20000));
    EXPECT_EQ(m_nResult, QDialog::Rejected);
    EXPECT_FALSE(dlg->IsRunning());
    Pump(100);
    EXPECT_EQ(m_nResult, QDialog::Rejected);  // no late close message turned it into OK
    dlg.reset();
    EXPECT_TRUE(WaitUntil([&] { return ProcessThreads() <= threadsBefore; }, 5000));
}

// Destroyed while the timer waits for a status-line update the UI thread has not done.
TEST_F(ManualUpgradeTest, DestroyedWhileAStatusUpdateIsQueued) {
    StartFleet(1, [](size_t, camsim::SimCamera& c) {
        c.webFault = camsim::kFaultChunked;
        c.faultChunks = 2;
        c.faultDelayMs = 3000;
    });
    zv::SetTimeScale(1);
    std::string md5;
    const std::string path = MakeFile(4096, md5);
    const int threadsBefore = ProcessThreads();
    auto dlg = MakeDialog(0);
    Choose(*dlg, path, 0);
    QTest::mouseClick(dlg->findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
    // The UI thread handles nothing meanwhile: the timer's first update (after a second)
    // is posted and waits for it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!dlg->UpdateWaiting() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(dlg->UpdateWaiting());
    const auto t0 = std::chrono::steady_clock::now();
    dlg.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    Pump(50);
    EXPECT_TRUE(WaitUntil([&] { return ProcessThreads() <= threadsBefore; }, 5000));
}

}  // namespace
