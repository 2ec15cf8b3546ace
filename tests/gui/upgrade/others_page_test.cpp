/*
 * Tests the page that shows one camera's version, MAC and DDNS password in read-only fields, and
 * that starts a manual upgrade. Each test gets a fresh page from the fixture, which sets up the
 * test application and language 0 first. A camera is given with ShowCamera, replaced in place with
 * CameraRefreshed, and cleared with a null pointer. Manual upgrade runs modal dialogs, so the test
 * drives them from timer callbacks that act on whichever modal widget is active.
 */
#include "gui/pages/others_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstring>

#include "gui/app/zarvon_dlg.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/login_dialog.h"
#include "gui/upgrade/manual_upgrade_dialog.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

class OthersPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // Every test starts in language 0, so caption checks in one test cannot leak into another.
        SetLanguage(0);
    }
    QLineEdit* Field(const char* name) { return page.findChild<QLineEdit*>(name); }
    CDlgOtherInfo page;
};

// The IP, MAC and the two full-width text fields give the page values that can each be checked
// field by field.
CameraEntry SampleCamera() {
    CameraEntry e{};
    std::snprintf(e.params.szIP, sizeof e.params.szIP, "127.0.10.9");
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(e.params.byMacAddr, mac, 6);
    // Both texts fill their 32-byte fields with no terminating zero.
    std::memcpy(e.params.szVersion, "48.3.16.25-abcdefghijklmnopqrstu", 32);
    std::memcpy(e.extra.szDdnsPwd, "ddns-password-0123456789abcdefgh", 32);
    return e;
}

TEST_F(OthersPageTest, ShowsTheCameraAndClears) {
    const CameraEntry e = SampleCamera();
    page.ShowCamera(&e);
    // The expected text is all 32 characters, so the page must stop reading at the field's size
    // and not look for a terminating zero.
    EXPECT_EQ(Field("edt1046_version")->text(), "48.3.16.25-abcdefghijklmnopqrstu");
    // Each MAC byte is shown as two upper-case hex digits joined by colons, so 0x1A appears as
    // "1A".
    EXPECT_EQ(Field("edt1047_mac")->text(), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(Field("edt1048_ddns")->text(), "ddns-password-0123456789abcdefgh");
    EXPECT_TRUE(Field("edt1046_version")->isReadOnly());
    EXPECT_TRUE(page.findChild<CXPButton*>("btn1054_manual")->isEnabled());
    ASSERT_NE(page.ShownCamera(), nullptr);
    // The page's copy must match the given entry byte for byte, not just in the fields it
    // displays.
    EXPECT_EQ(std::memcmp(page.ShownCamera(), &e, sizeof e), 0);

    // After an upgrade the camera reports its new version: the page shows it.
    CameraEntry upgraded = e;
    // Zeroing the field first means no bytes of the old 32-character version remain after the
    // shorter new text.
    std::memset(upgraded.params.szVersion, 0, sizeof upgraded.params.szVersion);
    std::snprintf(upgraded.params.szVersion, sizeof upgraded.params.szVersion, "48.3.17.2");
    page.CameraRefreshed(upgraded);
    EXPECT_EQ(Field("edt1046_version")->text(), "48.3.17.2");
    EXPECT_EQ(std::string(page.ShownCamera()->params.szVersion), "48.3.17.2");
    page.ShowCamera(&e);

    // A null camera empties and disables every field, the version label and the Manual Upgrade
    // button.
    page.ShowCamera(nullptr);
    for (const char* f : {"edt1046_version", "edt1047_mac", "edt1048_ddns"}) {
        EXPECT_TRUE(Field(f)->text().isEmpty()) << f;
        EXPECT_FALSE(Field(f)->isEnabled()) << f;
    }
    EXPECT_FALSE(page.findChild<QLabel*>("lbl1050_version")->isEnabled());
    EXPECT_FALSE(page.findChild<CXPButton*>("btn1054_manual")->isEnabled());
    EXPECT_EQ(page.ShownCamera(), nullptr);
}

TEST_F(OthersPageTest, CaptionsFollowTheLanguage) {
    SetLanguage(3);
    page.SetCaptions();
    EXPECT_EQ(page.findChild<QLabel*>("lbl1052_ddns")->text(),
              QString::fromStdWString(LoadStrIn(3, 146)));
    EXPECT_EQ(page.findChild<CXPButton*>("btn1054_manual")->text(),
              QString::fromStdWString(LoadStrIn(3, 148)));
    SetLanguage(0);
}

// Manual Upgrade: login first; cancelled, nothing opens; accepted, the manual upgrade
// dialog gets the camera, the credentials and the main window's job context. The login
// starts with the account the camera accepted earlier in the run, once there is one.
TEST_F(OthersPageTest, ManualUpgradeGoesThroughTheLogin) {
    const CameraEntry e = SampleCamera();
    page.ShowCamera(&e);
    CFakeAdapters none{{}};
    CRecordingBoxes boxes;  // the window says it found no adapter
    CZarvonDlg mainDlg(nullptr, &none);
    page.m_context = mainDlg.Presenter().JobContext();
    struct Case {
        bool bLogin, bRemembered;
        const char* offeredUser;
        const char* offeredPwd;
    };
    // The login offers "admin" with an empty password until an account has been remembered for
    // this camera's MAC; after that it offers the remembered account.
    const Case cases[] = {
        {false, false, "admin", ""}, {true, false, "admin", ""}, {false, true, "cam-op", "pa55"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bLogin ? "login OK" : "login cancelled");
        if (c.bRemembered) mainDlg.Credentials().Remember(L"00:1A:2B:3C:4D:5E", L"cam-op", L"pa55");
        QString offeredUser, offeredPwd;
        bool bSawManual = false;
        CManualUpgd* seen = nullptr;
        std::wstring user, pwd;
        CameraEntry got{};
        UpgradeContext gotContext;
        // OnManualUpgrade blocks inside modal loops, so this callback re-arms itself every 10 ms
        // until a dialog is active. After login OK it re-arms once more to catch the upgrade
        // dialog that follows.
        std::function<void()> drive = [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* login = qobject_cast<CDlgLogin*>(w)) {
                offeredUser = login->findChild<QLineEdit*>("edt1055_account")->text();
                offeredPwd = login->findChild<QLineEdit*>("edt1056_password")->text();
                if (!c.bLogin) {
                    login->findChild<QPushButton*>("btn2_cancel")->click();
                    return;  // nothing more opens
                }
                // The padded account is expected back as L"root", so the login must trim
                // surrounding spaces before passing the account on.
                login->findChild<QLineEdit*>("edt1055_account")->setText(" root ");
                login->findChild<QLineEdit*>("edt1056_password")->setText("s3cret");
                login->findChild<QPushButton*>("btn1_ok")->click();
                QTimer::singleShot(20, drive);
            } else if (auto* manual = qobject_cast<CManualUpgd*>(w)) {
                bSawManual = true;
                seen = manual;
                user = manual->m_strUser;
                pwd = manual->m_strPwd;
                got = manual->m_entry;
                gotContext = manual->m_context;
                manual->reject();
            } else if (!w) {
                QTimer::singleShot(10, drive);
            }
        };
        QTimer::singleShot(10, drive);
        page.OnManualUpgrade();  // returns when the modal dialogs have ended
        EXPECT_EQ(offeredUser, c.offeredUser);
        EXPECT_EQ(offeredPwd, c.offeredPwd);
        EXPECT_EQ(bSawManual, c.bLogin);
        if (!c.bLogin) continue;
        EXPECT_NE(seen, nullptr);
        EXPECT_EQ(user, L"root");
        EXPECT_EQ(pwd, L"s3cret");
        EXPECT_EQ(std::memcmp(&got, &e, sizeof e), 0);
        // The upgrade dialog must share the page's camera list and the main window's credential
        // store. That is how an accepted account reaches the next login.
        EXPECT_EQ(gotContext.pCameras, page.m_context.pCameras);
        EXPECT_EQ(gotContext.pCredentials, &mainDlg.Credentials());
    }
    mainDlg.done(0);
}

}  // namespace
