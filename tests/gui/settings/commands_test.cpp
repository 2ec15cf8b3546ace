#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "base/clock.h"
#include "base/fixed_field.h"
#include "camsim/fleet.h"
#include "commands_fixture.h"
#include "discovery/search_scheduler.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/controls/limit_edit.h"
#include "gui/pages/general_page.h"
#include "gui/pages/login_dialog.h"
#include "gui/services/file_dialog.h"
#include "gui/services/url_opener.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

const auto* const g_net = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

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

TEST_F(CommandsTest, ApplySendsThePageValuesAndTheCameraShowsThemAtTheNextSearch) {
    SimFleet sim(3);
    Open();
    const camsim::SimCamera before = Cam(sim, 1);
    ASSERT_TRUE(Select(before.ip));
    const QString newName = QString::fromUtf8("Wejście główne 入口");
    Page().findChild<QLineEdit*>("edt1025_name")->setText(newName);
    Page().m_editPort->setText("8081");
    // A private address (loopback is no camera's); the camera answers on loopback still.
    Page().SetAddressFields(L"10.1.0.77", L"255.255.0.0", L"10.1.0.1", L"10.1.0.2", L"10.1.0.3");
    LoginAnswer login(" admin ", "123456", true);
    Press("btn1_apply");
    ASSERT_EQ(login.shown, 1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count(L"Set success") == 1; }, 3000));

    // The request: the camera's own block with the eight page values and the credentials;
    // the MAC, UID, version and the reserved bytes go back as the camera sent them.
    CameraParams want = camsim::ParamsOf(before);
    zv::CopyUtf8ToField(want.szName, newName.toStdString());
    want.nHttpPort = 8081;
    want.bDhcp = 0;
    const char* addrs[5] = {"10.1.0.77", "255.255.0.0", "10.1.0.1", "10.1.0.2", "10.1.0.3"};
    char* fields[5] = {want.szIP, want.szMask, want.szGateway, want.szDns1, want.szDns2};
    for (int i = 0; i < 5; ++i) zv::CopyToField(fields[i], 16, addrs[i]);
    zv::CopyToField(want.szUser, "admin");
    zv::CopyToField(want.szPwd, "123456");
    const camsim::SimCamera after = Cam(sim, 1);
    EXPECT_EQ(after.lastSetBlock, Bytes(want));
    EXPECT_EQ(after.reserved1, before.reserved1);
    EXPECT_EQ(after.reserved2, before.reserved2);
    EXPECT_EQ(sim.responder->SetRequests(), 1u);

    ASSERT_TRUE(WaitUntil([&] { return RowOf("10.1.0.77") >= 0; }, 3000));
    const int r = RowOf("10.1.0.77");
    EXPECT_EQ(Text(r, 1), newName) << "a non-ASCII name survives Apply";
    EXPECT_EQ(Text(r, 3), "8081");
}

// The arrow keys move the selection: Apply sends for the camera highlighted now, with its
// own addresses (an untouched empty DNS field goes back empty, not as 0.0.0.0).
TEST_F(CommandsTest, ArrowKeysMoveTheCameraApplySendsFor) {
    SimFleet sim(3);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) { v[1].dns2.clear(); });
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 3000));
    const int r0 = RowOf(sim.cams[0].ip), r1 = RowOf(sim.cams[1].ip);
    ASSERT_TRUE(Select(sim.cams[0].ip));
    list->setFocus();
    QTest::keyClick(list, r1 > r0 ? Qt::Key_Down : Qt::Key_Up);
    if (std::abs(r1 - r0) == 2) QTest::keyClick(list, r1 > r0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(dlg->Cameras().CurSel(), r1);
    ASSERT_EQ(std::string(Page().ShownCamera()->params.szIP), sim.cams[1].ip);
    const camsim::SimCamera before = Cam(sim, 1);
    Page().m_editPort->setText("8082");
    LoginAnswer login("admin", "123456", true);
    Press("btn1_apply");
    ASSERT_TRUE(WaitUntil([&] { return !Cam(sim, 1).lastSetBlock.empty(); }, 3000));
    CameraParams want = camsim::ParamsOf(before);
    want.nHttpPort = 8082;
    zv::CopyToField(want.szUser, "admin");
    zv::CopyToField(want.szPwd, "123456");
    EXPECT_EQ(Cam(sim, 1).lastSetBlock, Bytes(want));
    EXPECT_TRUE(Cam(sim, 0).lastSetBlock.empty());
    EXPECT_EQ(sim.responder->SetRequests(), 1u);
}

// What the General page's fields show around a One Key Set cancelled at the login: the
// plan while the login is open, the camera's own addresses (not marked edited) after.
// (Which commands send nothing is the presenter's, tested in tests/app.)
TEST_F(CommandsTest, OneKeySetCancelledAtTheLoginPutsThePageFieldsBack) {
    SimFleet sim(1);
    Open();
    ASSERT_TRUE(Select(sim.cams[0].ip));
    {
        LoginAnswer login("admin", "123456", false);
        QString shownIP;
        login.onShown = [&] { shownIP = Page().m_ipAddr->Text(); };
        Press("btn1021_onekey");
        EXPECT_EQ(login.shown, 1);
        EXPECT_EQ(shownIP, "127.0.0.2") << "the PC's 127.0.0 and the camera's own last number 1 "
                                           "equal to the PC's, so one more";
    }
    // The plan is gone from the page: it shows the camera's own addresses again.
    const CameraParams own = camsim::ParamsOf(Cam(sim, 0));
    const char* ownFields[5] = {own.szIP, own.szMask, own.szGateway, own.szDns1, own.szDns2};
    CIPv4Edit* shown[5] = {Page().m_ipAddr, Page().m_ipMask, Page().m_ipGateway, Page().m_ipDns1,
                           Page().m_ipDns2};
    for (int i = 0; i < 5; ++i) {
        const std::string want = ownFields[i];  // an empty field reads empty
        EXPECT_EQ(shown[i]->Text().toStdString(), want) << i;
        EXPECT_FALSE(shown[i]->IsEdited()) << i;
    }
    Pump(300);  // a few search passes: any request would have arrived
    EXPECT_EQ(sim.responder->SetRequests(), 0u);
    EXPECT_EQ(SettingsEntriesLive(), 0);
}

TEST_F(CommandsTest, OneKeySetMovesTheCameraIntoTheSelectedAdaptersNetwork) {
    if (!PrivateNetwork::bHaveAddresses) GTEST_SKIP() << "no private addresses";
    SimFleet sim(3);
    const char* camIps[3] = {"127.0.10.55", "127.0.11.55", "127.0.10.255"};
    sim.fleet.With([&](std::vector<camsim::SimCamera>& v) {
        for (size_t i = 0; i < 3; ++i) {
            v[i].ip = camIps[i];
            v[i].dhcp = 0;
        }
    });
    CPlannedAdapters cards({"192.168.1.10", "192.168.1.55", "192.168.1.255"});
    Open(&cards);
    struct Case {
        int card;
        size_t cam;
        const char* newIp;
    };
    const Case cases[] = {{0, 0, "192.168.1.55"}, {1, 1, "192.168.1.56"}, {2, 2, "192.168.1.188"}};
    auto* cbo = dlg->findChild<QComboBox*>("cbo1008_adapter");
    for (const Case& c : cases) {
        cbo->setCurrentIndex(c.card);
        emit cbo->activated(c.card);
        const camsim::SimCamera before = Cam(sim, c.cam);
        ASSERT_TRUE(Select(before.ip)) << before.ip;
        Page().m_editPort->setText("1234");  // the page's edits are not read
        LoginAnswer login("admin", "123456", true);
        QString shownIP;
        login.onShown = [&] { shownIP = Page().m_ipAddr->Text(); };
        Press("btn1021_onekey");
        EXPECT_EQ(shownIP, c.newIp) << "the plan shows before the login";
        ASSERT_TRUE(WaitUntil([&] { return !Cam(sim, c.cam).lastSetBlock.empty(); }, 3000));
        CameraParams want = camsim::ParamsOf(before);
        const char* addrs[5] = {c.newIp, "255.255.255.0", "192.168.1.1", "192.168.1.2",
                                "192.168.1.3"};
        char* fields[5] = {want.szIP, want.szMask, want.szGateway, want.szDns1, want.szDns2};
        for (int i = 0; i < 5; ++i) zv::CopyToField(fields[i], 16, addrs[i]);
        zv::CopyToField(want.szUser, "admin");
        zv::CopyToField(want.szPwd, "123456");
        EXPECT_EQ(Cam(sim, c.cam).lastSetBlock, Bytes(want)) << c.newIp;
    }
}

TEST_F(CommandsTest, ExportWritesTheFixtureByteForByte) {
    SimFleet sim(3);
    const char* names[3] = {"Camera 1", "Garden with a very long name", "Hall"};
    sim.fleet.With([&](std::vector<camsim::SimCamera>& v) {
        for (size_t i = 0; i < 3; ++i) v[i].name = names[i];
    });
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 3000));
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath("out.txt");
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4000, 'x'));  // an existing file is truncated
    }
    ChosenFile chosen(path);
    Press("btn1018_export");
    EXPECT_EQ(chosen.m_proposed, "ipcam.txt");
    // Text first: the default type, today's format.
    EXPECT_EQ(chosen.m_filter, "Text files (*.txt);;CSV files (*.csv);;JSON files (*.json)");
    QFile out(path), fixture(EXPORT_FIXTURE);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray got = out.readAll();
    // The fixture lists the cameras in address order; rows come in arrival order.
    QList<QByteArray> lines = got.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(got.size(), fixture.size());
    QByteArray want = fixture.readAll();
    for (int i = 0; i < 3; ++i) {
        const int r = RowOf(sim.cams[size_t(i)].ip);
        ASSERT_GE(r, 0);
        QByteArray line = lines[r].mid(8) + "\n";  // the number is the row's
        QByteArray wantLine = want.split('\n')[i].mid(8) + "\n";
        EXPECT_EQ(line, wantLine) << i;
        EXPECT_EQ(lines[r].left(8), QByteArray::number(r + 1).leftJustified(8));
    }
    // (A busy list, a cancelled dialog and an unwritable path: tests/app.)
}

TEST_F(CommandsTest, DoubleClickOpensTheWebPageWithThePortUnless80) {
    SimFleet sim(2);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) {
        v[0].httpPort = 80;
        v[1].httpPort = 8080;
    });
    Open();
    RecordingUrls urls;
    for (size_t i : {0u, 1u}) {
        ASSERT_TRUE(Select(sim.cams[i].ip));
        const QRect rc = list->visualRect(list->model()->index(RowOf(sim.cams[i].ip), 2));
        // A double click as the window system delivers it: press, release, then the
        // second press as a double click.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rc.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rc.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rc.center());
    }
    EXPECT_EQ(urls.urls, (QStringList{"http://127.0.10.1", "http://127.0.10.2:8080"}));
    EXPECT_TRUE(boxes.m_boxes.empty());
    // No browser to open it: a box says so and shows the address to copy.
    urls.bOpens = false;
    const QRect rc = list->visualRect(list->model()->index(RowOf(sim.cams[1].ip), 2));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rc.center());
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].text.toStdWString(), LoadStrId(199) + L"\nhttp://127.0.10.2:8080");
}

}  // namespace
