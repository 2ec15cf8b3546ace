/*
 * Drives the modal login dialog with real key presses and clicks, then checks the value `exec()`
 * returns and the account and password the dialog keeps. `Run` queues a zero-delay timer that
 * fires inside `exec()`'s event loop. Each test's action runs there once the window is exposed,
 * and that action must close the dialog, because `exec()` returns only then. `CBoxes` installs
 * itself as the message box service for its lifetime and records refusal texts instead of showing
 * them. The tests cover where focus starts, trimming, the length limit, the ways to cancel, the
 * captions for each language and `TrimWide`.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/pages/login_dialog.h"
#include "gui/services/message_box.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

class LoginDialogTest : public ::testing::Test {
protected:
    // The application object must exist before any dialog is built. Language 0 makes every test
    // start from the same captions.
    void SetUp() override {
        TestApp();
        SetLanguage(0);
    }
    // `CaptionsFollowTheLanguageAndAdminStays` ends on language 1, so resetting here keeps the
    // next test from inheriting it.
    void TearDown() override { SetLanguage(0); }

    // Runs dlg modally; act runs once the dialog is up, and must end it.
    int Run(CDlgLogin& dlg, const std::function<void(CDlgLogin&)>& act) {
        // The lambda captures `dlg` and `act` by reference. This holds because `Run` cannot return
        // before `exec()` does, and `exec()` ends only when `act` closes the dialog.
        QTimer::singleShot(0, &dlg, [&] {
            // This is an `EXPECT` and not an `ASSERT`. An `ASSERT` would leave the lambda early,
            // so `act` would never close the dialog and `exec()` would not return.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            act(dlg);
        });
        return dlg.exec();
    }
    // `findChild` looks up a child by object name and type and returns null when none matches.
    static QLineEdit* Field(CDlgLogin& dlg, const char* name) {
        return dlg.findChild<QLineEdit*>(name);
    }
    static QPushButton* Button(CDlgLogin& dlg, const char* name) {
        return dlg.findChild<QPushButton*>(name);
    }
};

// The focus starts on the first empty field; Enter there moves on instead of sending an
// empty password: only a second Enter, on OK, accepts "admin" with no password.
TEST_F(LoginDialogTest, FocusStartsOnTheFirstEmptyFieldAndEnterThereDoesNotAccept) {
    CDlgLogin dlg;
    // The template size of 201 by 84 dialog units, converted to pixels for the small dialog font.
    EXPECT_EQ(dlg.size(), CDialogUnits(SmallDialogFont()).Size(201, 84));
    QWidget* first = nullptr;
    QWidget* afterEnter = nullptr;
    bool bOpenAfterEnter = false;
    const int r = Run(dlg, [&](CDlgLogin& d) {
        EXPECT_EQ(Field(d, "edt1055_account")->text(), "admin");
        EXPECT_EQ(Field(d, "edt1056_password")->text(), "");
        EXPECT_EQ(Field(d, "edt1056_password")->echoMode(), QLineEdit::Password);
        // Focus is captured before any key, so `first` records where the dialog put it on opening.
        first = d.focusWidget();
        // If nothing has focus, the key goes to the dialog itself, so the test fails on the
        // expectations below instead of dereferencing null.
        QTest::keyClick(first ? first : &d, Qt::Key_Return);
        // Read straight after the first Enter: if Enter had accepted, the dialog would already be
        // hidden.
        bOpenAfterEnter = d.isVisible();
        afterEnter = d.focusWidget();
        QTest::keyClick(afterEnter ? afterEnter : &d, Qt::Key_Return);
    });
    EXPECT_EQ(first, Field(dlg, "edt1056_password"));
    EXPECT_TRUE(bOpenAfterEnter);
    EXPECT_EQ(afterEnter, Button(dlg, "btn1_ok"));
    EXPECT_EQ(r, CDlgLogin::IDOK);
    EXPECT_EQ(dlg.m_strUser, L"admin");
    EXPECT_EQ(dlg.m_strPwd, L"");

    struct Case {
        const wchar_t* user;
        const wchar_t* pwd;
        const char* focus;
    };
    // The case columns are account, password and the control expected to have focus on opening.
    // Focus lands on OK only when both texts are present.
    const Case cases[] = {{L"cam-op", L"pa55", "btn1_ok"},
                          {L"cam-op", L"", "edt1056_password"},
                          {L"", L"", "edt1056_password"}};  // no account remembered: admin
    for (const Case& c : cases) {
        CDlgLogin filled;
        filled.Prefill(c.user, c.pwd);
        QWidget* focus = nullptr;
        Run(filled, [&](CDlgLogin& d) {
            focus = d.focusWidget();
            // Only the opening focus matters here; `reject` just ends `exec()`.
            d.reject();
        });
        // The lookup asks for `QWidget` because the expected focus is a button in one case and a
        // field in the others.
        EXPECT_EQ(focus, filled.findChild<QWidget*>(c.focus)) << c.focus;
    }
}

// Registers itself as the message box service while it lives and unregisters on destruction.
// `Show` records each text and answers true.
class CBoxes : public IMessageBoxService {
public:
    CBoxes() { SetMessageBoxService(this); }
    ~CBoxes() override { SetMessageBoxService(nullptr); }
    bool Show(BoxKind, const QString&, const QString& text) override {
        texts << text;
        return true;
    }
    QStringList texts;
};

// An account or password longer than the camera's fields is refused with a box and the
// dialog stays open; nothing is cut.
TEST_F(LoginDialogTest, TooLongCredentialsAreRefusedAndTheDialogStays) {
    CBoxes boxes;
    CDlgLogin dlg;
    bool bStillOpen = false;
    const int r = Run(dlg, [&](CDlgLogin& d) {
        Field(d, "edt1056_password")->setText(QString(32, 'p'));
        QTest::mouseClick(Button(d, "btn1_ok"), Qt::LeftButton);
        bStillOpen = d.isVisible();
        Field(d, "edt1056_password")->setText(QString(31, 'p'));
        QTest::mouseClick(Button(d, "btn1_ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(bStillOpen);
    // Only the 32-character attempt raises a box, and its text names the limit of 31.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("31"));
    EXPECT_EQ(r, CDlgLogin::IDOK);
    EXPECT_EQ(dlg.m_strPwd, std::wstring(31, L'p'));
}

TEST_F(LoginDialogTest, OkReturnsBothTextsTrimmed) {
    struct Case {
        const char* user;
        const char* pwd;
        const wchar_t* wantUser;
        const wchar_t* wantPwd;
    };
    // Whitespace, tabs included, goes from both ends only. Inner spaces stay, and a password made
    // only of spaces comes back empty.
    const Case cases[] = {{"  admin \t", "   ", L"admin", L""},
                          {"", "", L"", L""},
                          {" op erator ", "\tp a ss\t", L"op erator", L"p a ss"}};
    for (const Case& c : cases) {
        CDlgLogin dlg;
        const int r = Run(dlg, [&](CDlgLogin& d) {
            Field(d, "edt1055_account")->setText(c.user);
            Field(d, "edt1056_password")->setText(c.pwd);
            QTest::mouseClick(Button(d, "btn1_ok"), Qt::LeftButton);
        });
        EXPECT_EQ(r, 1) << c.user;
        EXPECT_EQ(dlg.m_strUser, c.wantUser);
        EXPECT_EQ(dlg.m_strPwd, c.wantPwd);
    }
}

TEST_F(LoginDialogTest, CancelEscapeAndCloseBoxEndWithTwoAndEmptyTexts) {
    // Three ways out: the Cancel button, Escape in a field and the window's close request.
    const std::function<void(CDlgLogin&)> ways[] = {
        [](CDlgLogin& d) { QTest::mouseClick(Button(d, "btn2_cancel"), Qt::LeftButton); },
        [](CDlgLogin& d) { QTest::keyClick(Field(d, "edt1055_account"), Qt::Key_Escape); },
        [](CDlgLogin& d) { d.close(); },
    };
    for (const auto& way : ways) {
        CDlgLogin dlg;
        const int r = Run(dlg, [&](CDlgLogin& d) {
            // The password is typed first, so the test shows that cancelling drops typed text
            // rather than handing it back.
            Field(d, "edt1056_password")->setText("secret");
            way(d);
        });
        EXPECT_EQ(r, CDlgLogin::IDCANCEL);
        EXPECT_EQ(dlg.m_strUser, L"");
        EXPECT_EQ(dlg.m_strPwd, L"");
    }
}

TEST_F(LoginDialogTest, CaptionsFollowTheLanguageAndAdminStays) {
    // Each caption must equal the string table's entry for that language. The default account
    // stays "admin" in every language.
    for (int lang : {0, 1, 2, 3}) {
        SetLanguage(lang);
        CDlgLogin dlg;
        EXPECT_EQ(dlg.windowTitle(), QString::fromStdWString(LoadStrIn(lang, 153))) << lang;
        EXPECT_EQ(dlg.findChild<QLabel*>("lbl1057_account")->text(),
                  QString::fromStdWString(LoadStrIn(lang, 154)));
        EXPECT_EQ(dlg.findChild<QLabel*>("lbl1058_password")->text(),
                  QString::fromStdWString(LoadStrIn(lang, 155)));
        EXPECT_EQ(Button(dlg, "btn1_ok")->text(), QString::fromStdWString(LoadStrIn(lang, 156)));
        EXPECT_EQ(Button(dlg, "btn2_cancel")->text(),
                  QString::fromStdWString(LoadStrIn(lang, 157)));
        EXPECT_EQ(Field(dlg, "edt1055_account")->text(), "admin");
    }
    SetLanguage(1);
    CDlgLogin zh;
    // Guards against language 1 silently falling back to the English title.
    EXPECT_NE(zh.windowTitle(), "Validate Authentication");
    EXPECT_GT(zh.windowTitle().front().unicode(), 0x2E80u) << "a CJK title";
}

TEST(TrimWide, RemovesWideWhiteSpaceAtBothEndsOnly) {
    // All six wide whitespace characters go from both ends, and the inner space survives.
    EXPECT_EQ(TrimWide(L" \t\r\n\v\fa b\t "), L"a b");
    EXPECT_EQ(TrimWide(L"   "), L"");
    EXPECT_EQ(TrimWide(L""), L"");
}

}  // namespace
