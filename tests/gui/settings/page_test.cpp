/*
 * Exercises the General settings page and its four-box IPv4 control as a user meets them. The
 * tests cover control placement in dialog units, how `ShowCamera` fills, enables and clears the
 * fields, and how the page model's `Read` and `GetCameraParams` write values back into
 * `CameraParams`. Typed values reach the checks as typed, so bad ones are refused with a message
 * and never clamped. The page follows refreshed camera data until the user edits a field, and
 * untouched fields send back the camera's own bytes. Each test builds a `CameraEntry` with
 * `MakeCamera`, shows it, types through `QTest` and reads back. `RecordingUrls` and
 * `CRecordingBoxes` take over the URL opener and message box services for their lifetime.
 * `CQtCameraPages` is checked as the main window's commands use it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "app/dlg_page_tables.h"
#include "base/fixed_field.h"
#include "gui/controls/field_look.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/controls/limit_edit.h"
#include "gui/pages/camera_pages_qt.h"
#include "gui/pages/general_page.h"
#include "gui/pages/others_page.h"
#include "gui/services/url_opener.h"
#include "gui/upgrade/smart_upgrade_page.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

CameraEntry MakeCamera(const char* ip, uint16_t port, int8_t dhcp) {
    CameraEntry e{};
    zv::CopyToField(e.params.szIP, ip);
    zv::CopyToField(e.params.szMask, "255.255.255.0");
    zv::CopyToField(e.params.szGateway, "192.168.1.1");
    zv::CopyToField(e.params.szDns1, "192.168.1.2");
    zv::CopyToField(e.params.szDns2, "");
    zv::CopyToField(e.params.szUid, "ZVUID000123");
    zv::CopyToField(e.params.szName, "Front door");
    e.params.nHttpPort = port;
    e.params.bDhcp = dhcp;
    return e;
}

// Registers itself as the URL opener while it lives. `OpenUrl` records each URL and returns
// `bOpens`, so a test can act as if no browser opened.
class RecordingUrls : public IUrlOpener {
public:
    RecordingUrls() { SetUrlOpener(this); }
    ~RecordingUrls() override { SetUrlOpener(nullptr); }
    bool OpenUrl(const QString& url) override {
        urls << url;
        return bOpens;
    }
    QStringList urls;
    bool bOpens = true;
};

class GeneralPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        SetLanguage(0);
    }
    // A missing control records a failure that names it, but null is still returned. Callers that
    // must stop use `ASSERT_NE` on the result.
    template <class T>
    T* Child(const char* name) {
        T* w = page.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Port() { return page.m_editPort->text(); }
    // Index 0 to 4 is address, mask, gateway, DNS1, DNS2, the order the loops over five fields
    // rely on.
    CIPv4Edit* Address(int i) {
        CIPv4Edit* f[5] = {page.m_ipAddr, page.m_ipMask, page.m_ipGateway, page.m_ipDns1,
                           page.m_ipDns2};
        return f[i];
    }
    CDlgBasicInfo page;
};

TEST_F(GeneralPageTest, ControlsSitAtTheirTemplatePlacesWithCaptions) {
    // Converts template dialog units to pixels for the page's font, so expectations are written in
    // the template's own numbers.
    const CDialogUnits& du = page.Units();
    // Where the controls sit, in dialog units (a combo box's height is the toolkit's).
    struct Want {
        const char* name;
        int x, y, cx, cy;
    } wants[] = {
        {"lbl1037_name", 10, 8, 61, 8},     {"edt1025_name", 78, 5, 130, 14},
        {"edt1029_port", 78, 22, 50, 14},   {"spn1028_port", 126, 22, 10, 14},
        {"ip1031_ip", 78, 56, 130, 15},     {"ip1035_dns2", 78, 129, 130, 15},
        {"edt1027_uid", 78, 148, 130, 14},  {"edt1026_web", 78, 166, 130, 14},
        {"btn1036_open", 211, 166, 38, 14}, {"rad1023_custom", 79, 190, 60, 10},
    };
    for (const Want& c : wants) {
        QWidget* w = Child<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), du.Rect(c.x, c.y, c.cx, c.cy)) << c.name;
    }
    // Only the position and width are compared; the rect's height of 128 plays no part.
    QWidget* network = Child<QWidget>("cbo1030_network");
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->pos(), du.Rect(78, 39, 130, 128).topLeft());
    EXPECT_EQ(network->width(), du.Rect(78, 39, 130, 128).width());
    EXPECT_EQ(Child<QLabel>("lbl1037_name")->text(), "Name:");
    EXPECT_EQ(Child<QLabel>("lbl1046_uid")->text(), "UID:");
    EXPECT_EQ(Child<QPushButton>("btn1036_open")->text(), "Open");
    // The item data of entry 1 is 1, the same value a camera's `bDhcp` holds for that mode (see
    // `NetworkModeSelectsGreysAndReadsBackAsASignedByte`).
    ASSERT_EQ(page.m_cmbNetwork->count(), 2);
    EXPECT_EQ(page.m_cmbNetwork->itemText(0), "Fixed IP");
    EXPECT_EQ(page.m_cmbNetwork->itemData(1).toInt(), 1);
    // The radio buttons exist, hidden, 1023 checked; nothing reads them.
    EXPECT_TRUE(Child<QRadioButton>("rad1023_custom")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("rad1024_auto")->isHidden());
    // Address and UID fields in the bold font, the name field in the page's own.
    EXPECT_EQ(page.m_ipAddr->font().weight(), QFont::DemiBold);
    EXPECT_EQ(Child<QLineEdit>("edt1027_uid")->font().weight(), QFont::DemiBold);
    EXPECT_NE(Child<QLineEdit>("edt1025_name")->font().weight(), QFont::DemiBold);
    EXPECT_LE(QFontMetrics(page.m_ipAddr->font()).height(), 18);
    // Until a camera is shown: port empty, addresses 0.0.0.0.
    EXPECT_EQ(Port(), "");
    EXPECT_EQ(page.m_ipDns2->Text(), "0.0.0.0");
}

TEST_F(GeneralPageTest, ShowCameraNoneDisablesAllAndClears) {
    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    // Clearing after a real camera proves the fields are emptied, not just left blank from
    // construction. Note that the port reads "0" here but "" on a fresh page.
    page.ShowCamera(nullptr);
    EXPECT_EQ(page.ShownCamera(), nullptr);
    // Every control in the page template, including Open and the hidden radio buttons.
    for (const DlgControl& c : kGeneralPageTemplate.controls)
        EXPECT_FALSE(Child<QWidget>(c.szName)->isEnabled()) << c.szName;
    EXPECT_EQ(Port(), "0");
    EXPECT_EQ(Child<QLineEdit>("edt1025_name")->text(), "");
    EXPECT_EQ(Child<QLineEdit>("edt1027_uid")->text(), "");
    EXPECT_EQ(Child<QLineEdit>("edt1026_web")->text(), "");
    EXPECT_EQ(page.m_cmbNetwork->currentIndex(), -1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Address(i)->Text(), "0.0.0.0") << i;
}

TEST_F(GeneralPageTest, ShowCameraFillsTheFieldsAndTheWebAddress) {
    struct Case {
        uint16_t port;
        const char* web;
    };
    // The web address leaves out the port only when it is 80.
    for (const Case& c :
         {Case{80, "http://192.168.1.88"}, Case{8080, "http://192.168.1.88:8080"}}) {
        CameraEntry cam = MakeCamera("192.168.1.88", c.port, 0);
        zv::CopyToField(cam.params.szName, "\xE5\x89\x8D\xE9\x97\xA8 1");
        page.ShowCamera(&cam);
        ASSERT_NE(page.ShownCamera(), nullptr);
        for (const DlgControl& k : kGeneralPageTemplate.controls)
            EXPECT_TRUE(Child<QWidget>(k.szName)->isEnabled()) << k.szName;
        EXPECT_EQ(Child<QLineEdit>("edt1025_name")->text(), QString::fromUtf8("前门 1"));
        EXPECT_EQ(Port(), QString::number(c.port));
        EXPECT_EQ(page.m_ipAddr->Text(), "192.168.1.88");
        EXPECT_EQ(page.m_ipMask->Text(), "255.255.255.0");
        EXPECT_EQ(page.m_ipDns2->Text(), "") << "an empty field reads empty";
        EXPECT_EQ(Child<QLineEdit>("edt1027_uid")->text(), "ZVUID000123");
        EXPECT_EQ(Child<QLineEdit>("edt1026_web")->text(), c.web);
    }
    // After the loop the page shows the 8080 camera, so Open must pass that address.
    RecordingUrls urls;
    CRecordingBoxes boxes;
    QTest::mouseClick(Child<QPushButton>("btn1036_open"), Qt::LeftButton);
    EXPECT_EQ(urls.urls, QStringList{"http://192.168.1.88:8080"});
    EXPECT_TRUE(boxes.m_boxes.empty());
    // No browser: the same warning as a double-click on the row, with the address to copy.
    urls.bOpens = false;
    QTest::mouseClick(Child<QPushButton>("btn1036_open"), Qt::LeftButton);
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].kind, BoxKind::Warning);
    // The warning text is string 199, a newline, then the address, so the user can copy it.
    EXPECT_EQ(boxes.m_boxes[0].text.toStdWString(), LoadStrId(199) + L"\nhttp://192.168.1.88:8080");
}

// A device row: typing into the name, the port and an address changes nothing (the keys
// go through the fields as a user's would), the mode list and the arrows are off, Open
// stays; the next camera of ours takes typing again.
TEST_F(GeneralPageTest, DeviceRowTakesNoTyping) {
    const CameraEntry device =
        DeviceEntry({"urn:uuid:d", RowKind::kDevice, "Printer", "10.0.0.7", 0, "", ""});
    page.ShowCamera(&device);
    QLineEdit* name = Child<QLineEdit>("edt1025_name");
    const std::pair<QWidget*, QString> typed[] = {
        {name, "Printer"}, {page.m_editPort, ""}, {page.m_ipAddr->Octet(3), "7"}};
    for (const auto& [w, before] : typed) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_End);
        QTest::keyClicks(w, "9");
        QTest::keyClick(w, Qt::Key_Backspace);
        EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), before) << w->objectName().toStdString();
    }
    EXPECT_EQ(page.m_ipAddr->Text(), "10.0.0.7");
    EXPECT_TRUE(page.m_ipAddr->isEnabled());
    EXPECT_FALSE(page.m_cmbNetwork->isEnabled());
    EXPECT_FALSE(page.m_spinPort->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btn1036_open")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>("edt1026_web")->text(), "http://10.0.0.7");
    // The keys left no field marked as edited, so Apply would see nothing to send.
    EXPECT_FALSE(page.Model().Edited());
    // And they look it: the window's colour behind the text, the address's boxes too.
    auto base = [](QWidget* w) { return w->palette().color(QPalette::Base); };
    // Read-only fields take the window colour as their base, and the address boxes do the same.
    const QColor window = page.palette().color(QPalette::Window);
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(page.m_editPort),
                       static_cast<QWidget*>(page.m_ipAddr->Octet(0))})
        EXPECT_EQ(base(w), window) << w->objectName().toStdString();

    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "9");
    EXPECT_EQ(name->text(), "Front door9");
    EXPECT_TRUE(page.m_cmbNetwork->isEnabled());
    EXPECT_TRUE(page.Model().IsEdited(kGenName));
    // The edited tint appears as soon as a field's text differs from the camera's.
    EXPECT_EQ(base(name), kEditedTint);
    // The address boxes lose the read-only look again once a camera of ours is shown.
    EXPECT_NE(base(page.m_ipAddr->Octet(0)), window);
}

TEST_F(GeneralPageTest, NetworkModeSelectsGreysAndReadsBackAsASignedByte) {
    struct Case {
        int8_t dhcp;
        int index;         // the list's selection
        bool addressesOn;  // the five address fields enabled
        uint8_t readBack;  // bDhcp as Apply reads it: a mode nobody picked goes back as it came
    };
    // Mode 0 selects entry 0 with the addresses on, and mode 1 selects entry 1 with them off.
    // Modes 2 and -1 select nothing, leave the addresses on and read back unchanged; -1 read as an
    // unsigned byte is 0xFF.
    const Case cases[] = {
        {0, 0, true, 0}, {1, 1, false, 1}, {2, -1, true, 2}, {-1, -1, true, 0xFF}};
    for (const Case& c : cases) {
        // Starting from disabled fields makes the enabled state come from this `ShowCamera` alone.
        page.ShowCamera(nullptr);  // addresses disabled before
        const CameraEntry cam = MakeCamera("10.0.0.5", 80, c.dhcp);
        page.ShowCamera(&cam);
        EXPECT_EQ(page.m_cmbNetwork->currentIndex(), c.index) << int(c.dhcp);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Address(i)->isEnabled(), c.addressesOn) << i;
        EXPECT_EQ(page.m_ipAddr->Text(), "10.0.0.5") << "greyed fields still show the address";
        CameraParams p = cam.params;
        std::wstring why;
        // Starts true so the test proves `Read` clears it for a freshly shown camera.
        bool bStale = true;
        ASSERT_TRUE(page.Model().Read(p, why, bStale));
        EXPECT_FALSE(bStale);
        EXPECT_EQ(uint8_t(p.bDhcp), c.readBack) << int(c.dhcp);
        EXPECT_EQ(std::string(p.szIP), "10.0.0.5");
    }
    // Picking "Fixed IP" for a DHCP camera enables the address fields at once.
    const CameraEntry dhcp = MakeCamera("10.0.0.5", 80, 1);
    page.ShowCamera(&dhcp);
    page.m_cmbNetwork->setCurrentIndex(0);
    emit page.m_cmbNetwork->activated(0);
    EXPECT_TRUE(page.m_ipGateway->isEnabled());
    // Mode 7 matches neither entry, so the fields keep their state.
    page.EnableAddressFields(7);
    EXPECT_TRUE(page.m_ipGateway->isEnabled()) << "other modes change nothing";
}

TEST_F(GeneralPageTest, ApplyReadsTheEightValuesAndRefusesWhatDoesNotFit) {
    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    // 100 bytes of UTF-8 do not fit the 79 of the name field: refused, never cut.
    QString longName;
    // 50 times U+0142 is two UTF-8 bytes each, 100 bytes, over the 79 the name field takes.
    for (int i = 0; i < 50; ++i) longName += QChar(0x0142);  // ł
    QLineEdit* name = Child<QLineEdit>("edt1025_name");
    name->setText("  " + longName + " ");
    // 70000 is above 65535, so the second `Read` fails on the port once the name fits.
    page.m_editPort->setText("70000");
    page.SetAddressFields(L"10.1.2.3", L"255.0.0.0", L"10.0.0.1", L"10.0.0.2", L"10.0.0.3");
    page.m_cmbNetwork->setCurrentIndex(1);

    CameraParams p;
    // Filling with 0xAB makes any byte `Read` writes stand out; `untouched` keeps the original for
    // the comparisons.
    std::memset(&p, 0xAB, sizeof p);
    const CameraParams untouched = p;
    std::wstring why;
    bool bStale = false;
    EXPECT_FALSE(page.Model().Read(p, why, bStale));
    EXPECT_NE(why.find(L"79"), std::wstring::npos);
    // 39 characters are 78 bytes and fit. The surrounding spaces are trimmed before writing.
    name->setText(" " + longName.left(39) + " ");
    EXPECT_FALSE(page.Model().Read(p, why, bStale)) << "70000 is no port";
    EXPECT_NE(why.find(L"70000"), std::wstring::npos);
    EXPECT_EQ(std::memcmp(&p, &untouched, sizeof p), 0) << "nothing written on refusal";

    page.m_editPort->setText("8081");
    ASSERT_TRUE(page.Model().Read(p, why, bStale));
    CameraParams want = untouched;
    // Only the name field is zeroed before its 78 bytes. Every other byte outside the eight values
    // must still be 0xAB, which shows `Read` writes nothing else.
    std::memset(want.szName, 0, sizeof want.szName);
    const std::string utf8 = longName.left(39).toStdString();
    std::memcpy(want.szName, utf8.data(), 78);
    want.nHttpPort = 8081;
    // Entry 1 was selected above, so the mode goes out as 1.
    want.bDhcp = 1;
    const char* addrs[5] = {"10.1.2.3", "255.0.0.0", "10.0.0.1", "10.0.0.2", "10.0.0.3"};
    char* fields[5] = {want.szIP, want.szMask, want.szGateway, want.szDns1, want.szDns2};
    for (int i = 0; i < 5; ++i) zv::CopyToField(fields[i], 16, addrs[i]);
    EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0);
}

// What the user types reaches the checks as typed: an empty port and an octet of 300 are
// refused with a message instead of going out as port 0 or as 255; the edited fields are
// marked.
TEST_F(GeneralPageTest, TypedValuesAreRefusedNotClamped) {
    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.m_editPort->setFocus();
    page.m_editPort->selectAll();
    // Select-all then Backspace empties the port, and the tint appears at once.
    QTest::keyClick(page.m_editPort, Qt::Key_Backspace);
    EXPECT_EQ(page.m_editPort->palette().color(QPalette::Base), kEditedTint);
    CameraParams p = cam.params;
    std::wstring why;
    bool bStale = false;
    EXPECT_FALSE(page.Model().Read(p, why, bStale));
    // The refusal names the range's upper end, 65535.
    EXPECT_NE(why.find(L"65535"), std::wstring::npos);
    QTest::keyClicks(page.m_editPort, "80");
    EXPECT_TRUE(page.Model().Read(p, why, bStale));
    // Typing the original 80 back clears the edited mark, because the text matches the camera
    // again.
    EXPECT_FALSE(page.Model().IsEdited(kGenPort)) << "80 again is the camera's own port";

    page.m_ipAddr->Octet(3)->setFocus();
    page.m_ipAddr->Octet(3)->selectAll();
    QTest::keyClicks(page.m_ipAddr->Octet(3), "300");
    // The box keeps 300 as typed; it is neither clamped nor dropped.
    EXPECT_EQ(page.m_ipAddr->Text(), "192.168.1.300");
    EXPECT_TRUE(page.m_ipAddr->IsEdited());
    EXPECT_FALSE(page.Model().Read(p, why, bStale));
    EXPECT_NE(why.find(L"192.168.1.300"), std::wstring::npos);
    page.m_ipAddr->Octet(3)->selectAll();
    QTest::keyClicks(page.m_ipAddr->Octet(3), "255");
    EXPECT_FALSE(page.Model().Read(p, why, bStale)) << "the subnet's broadcast address";
    // The successful read in between wrote only the camera's own values, and both refusals wrote
    // nothing, so `p` still equals the original.
    EXPECT_EQ(std::memcmp(&p, &cam.params, sizeof p), 0);
}

// The camera reported again with another port (changed from elsewhere): the page shows it
// while nobody edited it; once edited, the edit stays and Apply hears it is stale.
TEST_F(GeneralPageTest, FollowsTheRefreshedCameraUntilEdited) {
    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    CameraEntry changed = cam;
    changed.params.nHttpPort = 8081;
    // Nothing is edited yet, so the port and the web address derived from it follow the refreshed
    // report.
    page.CameraRefreshed(changed);
    EXPECT_EQ(Port(), "8081");
    EXPECT_EQ(Child<QLineEdit>("edt1026_web")->text(), "http://192.168.1.88:8081");
    // `SetText` counts as an edit. From here on, the whole page stops following refreshes, the
    // port included.
    page.m_ipGateway->SetText("192.168.1.254");
    changed.params.nHttpPort = 9000;
    page.CameraRefreshed(changed);
    EXPECT_EQ(Port(), "8081");
    EXPECT_EQ(page.m_ipGateway->Text(), "192.168.1.254");
    CameraParams p = changed.params;
    std::wstring why;
    bool bStale = false;
    ASSERT_TRUE(page.Model().Read(p, why, bStale));
    EXPECT_TRUE(bStale);
    // The port was never edited, so it goes out as the latest report's 9000, not the 8081 still on
    // screen. The edited gateway goes as typed.
    EXPECT_EQ(p.nHttpPort, 9000);
    EXPECT_EQ(std::string(p.szGateway), "192.168.1.254");
}

// Fields left alone send the camera's own bytes, however they read on screen (an empty
// field shows 0.0.0.0's empty boxes); a field typed into sends the typed address.
TEST_F(GeneralPageTest, UntouchedAddressFieldsSendTheCamerasOwnBytes) {
    CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    // The whole DNS2 field is zeroed, then byte 9 past its empty text is set. That byte must come
    // back unchanged.
    std::memset(cam.params.szDns2, 0, sizeof cam.params.szDns2);
    cam.params.szDns2[9] = 0x5A;  // bytes after the end of the text go back as they came
    page.ShowCamera(&cam);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.m_ipDns1->Octet(3)->setFocus();
    // Backspace removes the "2" of DNS1's last box and "9" replaces it, giving 192.168.1.9.
    QTest::keyClick(page.m_ipDns1->Octet(3), Qt::Key_Backspace);
    QTest::keyClicks(page.m_ipDns1->Octet(3), "9");
    CameraParams p = cam.params;
    page.GetCameraParams(p);
    CameraParams want = cam.params;
    std::memset(want.szDns1, 0, sizeof want.szDns1);
    zv::CopyToField(want.szDns1, "192.168.1.9");
    EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0);
    EXPECT_EQ(p.szDns2[9], 0x5A);
}

// An address field is one Tab stop; the arrow keys and the dot move between its boxes.
TEST_F(GeneralPageTest, AddressFieldIsOneTabStopAndArrowsMoveBetweenItsBoxes) {
    const CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    page.ShowCamera(&cam);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.m_ipAddr->Octet(0)->setFocus();
    auto focus = [] { return QApplication::focusWidget(); };
    // End puts the cursor after the box's last digit, so the next Right leaves the box.
    QTest::keyClick(focus(), Qt::Key_End);
    QTest::keyClick(focus(), Qt::Key_Right);
    EXPECT_EQ(focus(), page.m_ipAddr->Octet(1));
    QTest::keyClick(focus(), Qt::Key_Right);
    EXPECT_EQ(focus(), page.m_ipAddr->Octet(1)) << "the cursor first walks the box's digits";
    QTest::keyClick(focus(), Qt::Key_Left);
    QTest::keyClick(focus(), Qt::Key_Left);
    EXPECT_EQ(focus(), page.m_ipAddr->Octet(0));
    page.m_ipAddr->Octet(2)->setFocus();
    // Tab from the third box skips the fourth and goes straight to the mask field.
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus(), page.m_ipMask->Octet(0)) << "Tab leaves the field for the next one";
    // Backtab comes back to the address field's first box, not the box Tab left from.
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(focus(), page.m_ipAddr->Octet(0));
    QTest::keyClick(focus(), Qt::Key_Backtab);
    EXPECT_EQ(focus(), page.m_cmbNetwork);
    // The field shows that it has the focus: its frame changes colour.
    page.m_ipAddr->Octet(1)->setFocus();
    const QImage focused = page.m_ipAddr->grab().toImage();
    page.m_cmbNetwork->setFocus();
    const QImage plain = page.m_ipAddr->grab().toImage();
    // x = 1 at mid-height lies on the field's frame, which changes colour with focus.
    EXPECT_NE(focused.pixelColor(1, focused.height() / 2), plain.pixelColor(1, plain.height() / 2));
}

TEST_F(GeneralPageTest, PortFieldTakesDigitsAndBackspaceOnlyAtMostFive) {
    const CameraEntry cam = MakeCamera("10.0.0.5", 80, 0);
    page.ShowCamera(&cam);
    page.show();
    CLimitEdit* port = page.m_editPort;
    port->clear();
    // Only the digits 1 and 2 survive; letters, signs, spaces and the dot are dropped.
    QTest::keyClicks(port, "a1-+ 2.x");
    EXPECT_EQ(Port(), "12");
    QApplication::clipboard()->setText("9x");
    // The paste holds a digit and a letter and is refused whole rather than filtered down to "9".
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Port(), "12") << "a paste with a letter is refused";
    QTest::keyClicks(port, "34567");
    EXPECT_EQ(Port(), "12345") << "a sixth digit is refused";
    QTest::keyClick(port, Qt::Key_Backspace);
    EXPECT_EQ(Port(), "1234");
}

TEST_F(GeneralPageTest, PortArrowsStepWithinTheUsablePorts) {
    const CameraEntry cam = MakeCamera("10.0.0.5", 80, 0);
    page.ShowCamera(&cam);
    struct Case {
        const char* before;
        int delta;
        const char* after;
    };
    // Steps stop at 65535 and at 1, and an empty field steps to 1. A delta of 3 changes nothing,
    // and "007" is read as 7 and written back without its zeros as 8.
    const Case cases[] = {{"65535", +1, "65535"}, {"1", -1, "1"},   {"", +1, "1"},
                          {"8080", -1, "8079"},   {"80", +1, "81"}, {"80", 3, "80"},
                          {"007", +1, "8"}};
    for (const Case& c : cases) {
        page.m_editPort->setText(c.before);
        page.OnDeltaposSpinPort(c.delta);
        EXPECT_EQ(Port(), c.after) << c.before << " " << c.delta;
    }
    // The real arrows and the arrow keys reach the same handler.
    page.show();
    page.m_editPort->setText("500");
    // `Up()` and `Down()` are the spin control's arrow buttons. A click on either reaches the same
    // handler as `OnDeltaposSpinPort`.
    QTest::mouseClick(page.m_spinPort->Up(), Qt::LeftButton);
    EXPECT_EQ(Port(), "501");
    QTest::mouseClick(page.m_spinPort->Down(), Qt::LeftButton);
    QTest::mouseClick(page.m_spinPort->Down(), Qt::LeftButton);
    EXPECT_EQ(Port(), "499");
    QTest::keyClick(page.m_spinPort, Qt::Key_Up);
    EXPECT_EQ(Port(), "500");
}

TEST_F(GeneralPageTest, LanguageChangeRebuildsTheListKeepingTheSelection) {
    const CameraEntry cam = MakeCamera("10.0.0.5", 80, 1);
    page.ShowCamera(&cam);
    SetLanguage(1);
    // `SetCaptions` rebuilds the list items in the new language and restores the selected index.
    page.SetCaptions();
    EXPECT_EQ(page.m_cmbNetwork->currentIndex(), 1);
    EXPECT_EQ(page.m_cmbNetwork->itemText(1), QString::fromStdWString(LoadStrIn(1, 150)));
    EXPECT_EQ(Child<QLabel>("lbl1037_name")->text(), QString::fromStdWString(LoadStrIn(1, 132)));
    // With no camera shown the selection is -1, and a rebuild keeps it that way.
    page.ShowCamera(nullptr);
    SetLanguage(0);
    page.SetCaptions();
    EXPECT_EQ(page.m_cmbNetwork->currentIndex(), -1) << "no selection stays none";
    EXPECT_EQ(page.m_cmbNetwork->itemText(1), "Dynamic IP");
}

TEST_F(GeneralPageTest, EnterAndEscapeNeverReachTheDialogAround) {
    QDialog host;
    // Parented to `host`, which deletes it.
    CDlgBasicInfo* inner = new CDlgBasicInfo(&host);
    const CameraEntry cam = MakeCamera("10.0.0.5", 80, 0);
    inner->ShowCamera(&cam);
    host.show();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::keyClick(inner->m_editPort, key);
        QTest::keyClick(inner->m_ipAddr->Octet(1), key);
        EXPECT_TRUE(host.isVisible()) << key;
        // A result of 0 means neither accept nor reject ran on the outer dialog.
        EXPECT_EQ(host.result(), 0);
    }
}

// The pages as the main window's commands see them: a refreshed camera reaches General and
// Others, Apply's read-back carries the refusal text and the stale flag, and a cancelled
// One Key Set puts the camera's own addresses back.
TEST_F(GeneralPageTest, CameraPagesFollowReadBackAndRestore) {
    CDlgOtherInfo others;
    CDlgSmartUpgd smart;
    // Forwards camera changes to the General, Others and smart upgrade pages together.
    CQtCameraPages pages(&page, &others, &smart);
    CameraEntry cam = MakeCamera("192.168.1.88", 80, 0);
    std::strcpy(cam.params.szVersion, "1.0.0");
    pages.ShowCamera(&cam);
    CameraEntry newer = cam;
    std::strcpy(newer.params.szVersion, "1.0.1");
    newer.params.nHttpPort = 8081;
    pages.CameraRefreshed(newer);
    EXPECT_EQ(others.findChild<QLineEdit*>("edt1046_version")->text(), "1.0.1");
    EXPECT_EQ(Port(), "8081");

    page.m_editPort->setText("");
    CameraParams p = newer.params;
    std::wstring why;
    bool bStale = false;
    EXPECT_FALSE(pages.ReadGeneral(p, why, bStale));
    // The exact English text for an empty port; language 0 was set in `SetUp`.
    EXPECT_EQ(why, L"The HTTP port \"\" is not a number from 1 to 65535.");
    page.m_editPort->setText("8082");
    newer.params.nHttpPort = 9000;
    // A refresh after an edit keeps the typed 8082 and marks the read-back as stale.
    pages.CameraRefreshed(newer);
    ASSERT_TRUE(pages.ReadGeneral(p, why, bStale));
    EXPECT_TRUE(bStale);
    EXPECT_EQ(p.nHttpPort, 8082);

    // Planned addresses are shown as edits; `RestoreAddresses` puts the camera's own back and
    // clears the mark.
    pages.ShowPlannedAddresses({L"10.0.0.88", L"255.255.255.0", L"10.0.0.1", L"", L""});
    EXPECT_EQ(page.m_ipAddr->Text(), "10.0.0.88");
    EXPECT_TRUE(page.m_ipAddr->IsEdited());
    pages.RestoreAddresses();
    EXPECT_EQ(page.m_ipAddr->Text(), "192.168.1.88");
    EXPECT_FALSE(page.m_ipAddr->IsEdited());
}

class IPv4EditTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    CIPv4Edit ip;
};

TEST_F(IPv4EditTest, TextIsWhatTheBoxesHold) {
    // `SetText` parses each part. Spaces are stripped, 300 is kept, a fifth part is dropped, and
    // non-numbers, negatives and four-digit parts leave their box empty. Three parts read back
    // with a trailing dot for the empty fourth box.
    const std::pair<const char*, const char*> cases[] = {{"192.168.1.88", "192.168.1.88"},
                                                         {"", ""},
                                                         {"1.2.3", "1.2.3."},
                                                         {"300.1.1.1", "300.1.1.1"},
                                                         {"a.b.c.d", ""},
                                                         {"0.0.0.0", "0.0.0.0"},
                                                         {" 10. 2.3.4 ", "10.2.3.4"},
                                                         {"1.2.3.4.5", "1.2.3.4"},
                                                         {"-1.2.3.4", ".2.3.4"},
                                                         {"1000.1.1.1", ".1.1.1"}};
    for (const auto& [in, out] : cases) {
        ip.SetText(in);
        EXPECT_EQ(ip.Text(), out) << in;
    }
    ip.ClearAddress();
    EXPECT_EQ(ip.Text(), "");
    // A cleared box holds no text, so it is distinguishable from an entered 0.
    EXPECT_EQ(ip.Octet(0)->text(), "") << "a cleared box is empty, not 0";
}

TEST_F(IPv4EditTest, TypingMovesThroughTheBoxesAndKeepsANumberOver255) {
    ip.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ip));
    ip.Octet(0)->setFocus();
    auto type = [](const QString& s) {
        // Each key goes to whichever box has focus at that moment, so the control's own moves
        // between boxes decide where each character lands.
        for (QChar ch : s) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    };
    type("192.168.1.5");
    EXPECT_EQ(ip.Text(), "192.168.1.5");
    ip.ClearAddress();
    ip.Octet(0)->setFocus();
    // 999 fills the first box, x types nothing and 7 lands in the second box.
    type("999x7");
    EXPECT_EQ(ip.Octet(0)->text(), "999") << "kept as typed, never made 255";
    EXPECT_TRUE(ip.HasOverRangeOctet());
    EXPECT_EQ(ip.Octet(0)->palette().color(QPalette::Text), QColor(192, 0, 0)) << "shown in red";
    EXPECT_NE(ip.Octet(1)->palette().color(QPalette::Text), QColor(192, 0, 0));
    EXPECT_EQ(ip.Octet(1)->text(), "7") << "a letter types nothing";
    // The first Backspace removes the 7; the second, in the now empty box, moves focus back to the
    // first box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), ip.Octet(0)) << "Backspace in an empty box goes back";
    // Disabling the control disables all four of its boxes.
    ip.setEnabled(false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ip.Octet(i)->isEnabled());
}

}  // namespace
