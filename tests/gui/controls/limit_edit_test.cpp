/*
 * Tests a line edit that keeps typed characters only when they fall in its character range, in an
 * extra range or in its short list of single allowed characters, with backspace always passing.
 * The tests set these limits by writing the edit's members directly, give it starting text, and
 * send key presses straight to it. Each case then compares the text that results. Pastes must pass
 * whole and fit the maximum length. Text set by the program is not filtered. Passes is probed at
 * unsigned 32-bit values.
 */
#include "gui/controls/limit_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>

#include "qt_app_env.h"

namespace {

// One key press. text is what the event carries as typed text; it stays empty for keys that type
// nothing, such as Left.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text = {};
};

// Sends only KeyPress events, no releases. sendEvent delivers each one synchronously, so the
// edit's text is final when this returns.
void Type(CLimitEdit& e, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
        QApplication::sendEvent(&e, &press);
    }
}

// Qt's letter key codes equal the upper-case character, so 'a' gives Qt::Key_A with the text "a",
// while digits and signs map to themselves.
Key Ch(char c) {
    return Key{Qt::Key(QChar(c).toUpper().unicode()), Qt::NoModifier, QString(QChar(c))};
}

// Limits the edit to the range '0' to '9', and nothing else.
void PortField(CLimitEdit& e) {
    e.m_chMin = '0';
    e.m_chMax = '9';
}

TEST(LimitEditTest, TypedCharactersPassOnlyByTheConfiguredSets) {
    TestApp();
    // The ctrl+v cases paste this "77". Ctrl+V and Ctrl+C carry control characters 22 and 3 as
    // text, the way a real keyboard event does.
    QApplication::clipboard()->setText("77");
    const Key ctrlV{Qt::Key_V, Qt::ControlModifier, QString(QChar(22))};
    const Key ctrlC{Qt::Key_C, Qt::ControlModifier, QString(QChar(3))};
    const Key backspace{Qt::Key_Backspace, Qt::NoModifier, "\b"};
    const Key left{Qt::Key_Left};
    struct Case {
        const char* what;
        std::function<void(CLimitEdit&)> setup;
        QString start;
        std::vector<Key> keys;
        QString want;
    };
    const std::vector<Case> cases = {
        {"digits pass", PortField, "", {Ch('0'), Ch('4'), Ch('9')}, "049"},
        {"letters, blank, signs dropped",
         PortField,
         "",
         {Ch('a'), Ch(' '), Ch('-'), Ch('+'), Ch('8')},
         "8"},
        {"ctrl+v pastes digits", PortField, "1", {ctrlV}, "177"},
        {"ctrl+c copies and types nothing", PortField, "1", {ctrlC}, "1"},
        {"backspace passes", PortField, "123", {backspace}, "12"},
        {"cursor keys still move", PortField, "12", {left, Ch('5')}, "152"},
        {"unset passes only backspace",
         [](CLimitEdit&) {},
         "ab",
         {Ch('1'), Ch('x'), backspace},
         "a"},
        {"single allowed characters",
         [](CLimitEdit& e) {
             PortField(e);
             e.m_chAllowed[0] = '.';
             e.m_chAllowed[1] = 'x';
             e.m_nAllowed = 1;  // only the first entry is in use
         },
         "",
         {Ch('1'), Ch('.'), Ch('x')},
         "1."},
        {"extra ranges",
         [](CLimitEdit& e) {
             // No PortField here, so the main range is left unset and only 'a' to 'f' passes: "c"
             // and "f" stay, while "g" and "1" are dropped.
             e.m_range[2] = {'a', 'f'};
         },
         "",
         {Ch('c'), Ch('g'), Ch('f'), Ch('1')},
         "cf"},
        {"ctrl+v of digits into a field that takes none", [](CLimitEdit&) {}, "", {ctrlV}, ""},
    };
    // A fresh edit per case, so one case's setup never carries into the next.
    for (const Case& c : cases) {
        CLimitEdit edit;
        c.setup(edit);
        edit.setText(c.start);
        Type(edit, c.keys);
        EXPECT_EQ(edit.text(), c.want) << c.what;
    }
}

// The standard editing keys work in the port field; a paste goes in only when all of it
// passes and fits, never filtered down or cut to the field's length.
TEST(LimitEditTest, EditingKeysWorkAndAPasteMustPassWhole) {
    TestApp();
    CLimitEdit edit;
    PortField(edit);
    // Five characters at most: "80" plus "123" fits exactly, while "80" plus "1234" (six) is
    // refused whole.
    edit.setMaxLength(5);
    edit.setText("8080");
    QClipboard* clip = QApplication::clipboard();
    // Cleared first, so the later check proves ctrl+c wrote "8080" itself.
    clip->clear();
    // Sends a control-modifier key with no text, as shortcuts arrive.
    const auto key = [&](Qt::Key k) { Type(edit, {Key{k, Qt::ControlModifier}}); };
    key(Qt::Key_A);
    EXPECT_EQ(edit.selectedText(), "8080");
    key(Qt::Key_C);
    EXPECT_EQ(clip->text(), "8080");
    key(Qt::Key_X);
    EXPECT_EQ(edit.text(), "");
    key(Qt::Key_Z);
    EXPECT_EQ(edit.text(), "8080") << "undo";
    struct Case {
        const char* clip;
        const char* want;  // after pasting at the end of "80"
    };
    const Case cases[] = {
        {" 81 ", "8081"}, {"1a", "80"}, {"-1", "80"}, {"1234", "80"}, {"123", "80123"}};
    for (const Case& c : cases) {
        edit.setText("80");
        // Cursor to the end without selecting, so the paste appends rather than replacing text.
        edit.end(false);
        clip->setText(c.clip);
        key(Qt::Key_V);
        EXPECT_EQ(edit.text(), c.want) << c.clip;
    }
    // The context menu's Paste takes the same way.
    edit.setText("80");
    clip->setText("x y");
    // Returns false when the clipboard text is refused, leaving the text unchanged.
    EXPECT_FALSE(edit.PasteFiltered());
    EXPECT_EQ(edit.text(), "80");
}

TEST(LimitEditTest, ProgramTextIsNotFiltered) {
    TestApp();
    CLimitEdit edit;
    PortField(edit);
    // setText takes letters and a sign that typing would drop.
    edit.setText("ab-1");
    EXPECT_EQ(edit.text(), "ab-1");
}

TEST(LimitEditTest, PassesComparesAsUnsigned32BitValues) {
    CLimitEdit edit;
    // A default edit refuses this high value but passes 8, backspace.
    EXPECT_FALSE(edit.Passes(0xFFFFFFFDu)) << "unset ends reach no character";
    EXPECT_TRUE(edit.Passes(8));
    // With the range 0x4E00 to 0x9FFF, a value inside passes and 0x4DFF, one below the start,
    // fails.
    edit.m_chMin = 0x4E00;
    edit.m_chMax = 0x9FFF;
    EXPECT_TRUE(edit.Passes(0x4E2D));
    EXPECT_FALSE(edit.Passes(0x4DFF));
    edit.m_nAllowed = 9;  // more than the five slots: only the five are read
    edit.m_chAllowed[4] = '#';
    EXPECT_TRUE(edit.Passes('#'));
}

}  // namespace
