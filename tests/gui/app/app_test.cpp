/*
 * Tests of the application window's startup language choice, its About box, its system commands,
 * its background menu and its key handling. CaptureModal arms a 50 ms single-shot timer before
 * running an action that may open a modal dialog. That dialog runs its own event loop, so the
 * timer fires inside it, records what it finds, and closes the dialog so the action can return.
 * The language is shared by every test, so SetUp resets it to 0, and any test that changes it sets
 * 0 again before it ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "gui/app/zarvon_dlg.h"
#include "gui/services/toolkit_translation.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

// What the timer found: bOpened stays false when no modal widget was active when it fired, and
// each text stays empty when its named child is absent.
struct SeenBox {
    bool bOpened = false;
    QString title;
    QString button;
    QString version;
};

// Runs f, which may open a modal dialog; the dialog is read and closed from the event
// loop it runs.
SeenBox CaptureModal(const std::function<void()>& f) {
    SeenBox seen;
    // Armed before f runs, because a modal dialog blocks f until it closes. The lambda captures
    // seen by reference, so it must fire before this function returns.
    QTimer::singleShot(50, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        seen.bOpened = true;
        seen.title = w->windowTitle();
        if (auto* b = w->findChild<QPushButton*>("btn1_ok")) seen.button = b->text();
        if (auto* l = w->findChild<QLabel*>("lbl_version")) seen.version = l->text();
        w->close();
    });
    f();
    // Without this pump, a timer that was not consumed inside a modal loop could fire later and
    // write to a dead seen.
    Pump(80);  // let a timer that found nothing go by
    return seen;
}

TEST(StartupTest, LanguageComesFromTheUsersUiLanguage) {
    struct Case {
        const char* locale;
        int nIndex;
    };
    // Locales with no translation of their own (German, British English, C) must fall back to
    // index 0.
    const Case cases[] = {{"zh_CN.UTF-8", 1}, {"ja_JP.UTF-8", 2}, {"pl_PL.UTF-8", 3},
                          {"de_DE.UTF-8", 0}, {"en_GB.UTF-8", 0}, {"C", 0}};
    const char* saved = std::getenv("LC_ALL");
    // The value is copied at once, because a later setenv may overwrite the string that getenv
    // returned.
    const std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        // GetLanguage must match as well, so choosing the startup language must also put that
        // language in force.
        EXPECT_EQ(ChooseStartupLanguage(), c.nIndex) << c.locale;
        EXPECT_EQ(GetLanguage(), c.nIndex) << c.locale;
    }
    // Puts LC_ALL back as it was, or removes it if it was unset, so later tests see the caller's
    // environment.
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    SetLanguage(0);
}

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // A previous test may have left another language in force.
        SetLanguage(0);
    }
    CRecordingBoxes boxes;
    // An adapter source with no cards, so the dialog under test finds no network to search.
    CFakeAdapters noAdapters{{}};
};

TEST_F(AppWindowTest, TitleAndAboutBoxInEnglish) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    EXPECT_EQ(dlg.windowTitle(), "Zarvon V1.0.0.9");
    const SeenBox about = CaptureModal([&] { EXPECT_TRUE(dlg.OnSysCommand(16)); });
    EXPECT_TRUE(about.bOpened);
    EXPECT_EQ(about.title, "About");
    EXPECT_EQ(about.button, "OK");
    EXPECT_EQ(about.version, "V1.0.0.9");
}

// The toolkit's own dialogs follow the program's language.
TEST_F(AppWindowTest, ToolkitTextsFollowTheLanguage) {
    // The loop ends with 0 so the toolkit is left untranslated for later tests. Language 0 must
    // give the source text, and the others only need to differ from it.
    for (int lang : {1, 2, 3, 0}) {
        ASSERT_TRUE(UseToolkitLanguage(lang)) << lang;
        const QString text = QCoreApplication::translate("QFileDialog", "Save As");
        if (lang == 0) {
            EXPECT_EQ(text, "Save As");
        } else {
            EXPECT_NE(text, "Save As") << lang;
        }
    }
}

TEST_F(AppWindowTest, F1OpensTheAboutBox) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const SeenBox about = CaptureModal([&] { QTest::keyClick(&dlg, Qt::Key_F1); });
    EXPECT_TRUE(about.bOpened);
    EXPECT_EQ(about.title, "About");
}

TEST_F(AppWindowTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    // 16 and 31 are the two ends of the handled range, and 32 and 0xF060 lie just outside it. A
    // command outside the range must be reported as unhandled and must open nothing.
    for (int id : {16, 31, 32, 0xF060}) {
        bool bHandled = false;
        const SeenBox about = CaptureModal([&] { bHandled = dlg.OnSysCommand(id); });
        const bool bWant = id >= 16 && id <= 31;
        EXPECT_EQ(bHandled, bWant) << id;
        EXPECT_EQ(about.bOpened, bWant) << id;
    }
}

TEST_F(AppWindowTest, BackgroundMenuOffersTheAboutItemInTheLanguageInForce) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    std::unique_ptr<QMenu> menu = dlg.MakeSystemMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "About Zarvon(&A)...");
    const SeenBox about = CaptureModal([&] { menu->actions()[0]->trigger(); });
    EXPECT_TRUE(about.bOpened);

    // The menu is built again after the switch, and its one caption must come from string 101 in
    // the language now in force.
    SetLanguage(2);
    menu = dlg.MakeSystemMenu();
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromStdWString(LoadStrId(101)));
    SetLanguage(0);
}

TEST_F(AppWindowTest, RightClickOnTheBackgroundOpensTheMenuButNotOnAControl) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget* list = dlg.findChild<QWidget*>("lst1017_cameras");
    struct Case {
        QPoint pos;
        bool bMenu;
    };
    // One point 3 px inside the bottom-right corner, expected to be bare background, and one at
    // the centre of the camera list, which must not open the menu.
    const Case cases[] = {{QPoint(dlg.width() - 3, dlg.height() - 3), true},
                          {list->geometry().center(), false}};
    for (const Case& c : cases) {
        QString seen;
        bool bOpened = false;
        // The popup runs its own loop, so the timer is armed before the event is sent, just as
        // CaptureModal does.
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                bOpened = true;
                if (!menu->actions().isEmpty()) seen = menu->actions()[0]->text();
                menu->close();
            }
        });
        // Delivered as a right click is: to the widget under the pointer, in its own
        // coordinates, passed on to the parents while ignored.
        QWidget* target = dlg.childAt(c.pos) ? dlg.childAt(c.pos) : &dlg;
        QContextMenuEvent e(QContextMenuEvent::Mouse, target->mapFrom(&dlg, c.pos),
                            dlg.mapToGlobal(c.pos));
        QApplication::sendEvent(target, &e);
        // Gives the 50 ms timer time to fire even when no menu opened, since its lambda captures
        // locals of this iteration.
        Pump(80);
        EXPECT_EQ(bOpened, c.bMenu) << c.pos.x() << "," << c.pos.y();
        if (c.bMenu) {
            EXPECT_EQ(seen, "About Zarvon(&A)...");
        }
    }
}

TEST_F(AppWindowTest, EnterAndEscapeAreSwallowed) {
    CZarvonDlg dlg(nullptr, &noAdapters);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget* close = dlg.findChild<QWidget*>("btn2_close");
    close->setFocus();
    // Escape, Return and Enter go both to the dialog and to the focused Close button. None of them
    // may close or accept the window.
    for (QWidget* target : {static_cast<QWidget*>(&dlg), close}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    Pump(20);
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible()) << "the Close button still closes";
}

}  // namespace
