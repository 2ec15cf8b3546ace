// Cameras in the wrong place: the list flags them with the reason, One Key Set never
// moves a camera onto a taken address without asking, and the exports carry the flags
// in the form the user picked.
#include <json/json.h>

#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <cstring>

#include "base/fixed_field.h"
#include "camlist/camera_list.h"
#include "commands_fixture.h"
#include "csv_reader.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/services/ui_string.h"

namespace {

// Answers the One Key Set proposal as told, every other box with OK; notes what the
// General page showed while the proposal was open.
class ProposalAnswer : public CRecordingBoxes {
public:
    bool Show(BoxKind kind, const QString& caption, const QString& text) override {
        CRecordingBoxes::Show(kind, caption, text);
        if (!text.startsWith(Str(207).section('%', 0, 0))) return true;
        proposals << text;
        if (pPage) shownIP = pPage->m_ipAddr->Text();
        return bAgree;
    }
    QStringList proposals;
    QString shownIP;
    CDlgBasicInfo* pPage = nullptr;
    bool bAgree = true;
};

class MisplacedTest : public CommandsTest {
protected:
    // The row of the camera with this MAC (two cameras may share an address).
    int RowOfMac(const camsim::SimCamera& c) {
        const CameraParams p = camsim::ParamsOf(c);
        const auto& cams = dlg->Cameras().Cameras();
        for (size_t r = 0; r < cams.size(); ++r)
            if (std::memcmp(cams[r].params.byMacAddr, p.byMacAddr, 6) == 0) return int(r);
        return -1;
    }
    QString Tip(int r, int c) {
        return list->model()->index(r, c).data(Qt::ToolTipRole).toString();
    }
};

TEST_F(MisplacedTest, FlaggedRowsSayWhyAndSuggestOneKeySet) {
    SimFleet sim(5);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) {
        v[1].ip = "192.168.7.7";            // outside the adapter's 127.0.0.0/8
        v[2].ip = v[3].ip = "127.0.10.40";  // two cameras on one address
        v[4].ip = "127.0.0.1";              // the PC's own address
    });
    Open();
    ASSERT_TRUE(
        WaitUntil([&] { return Rows() == 5 && !Tip(RowOfMac(sim.cams[4]), 0).isEmpty(); }, 3000));
    const QString outside = Str(204), conflict = Str(205), suggestion = Str(206);
    struct Case {
        size_t cam;
        QString tip;
    };
    const Case cases[] = {{0, QString()},
                          {1, outside + '\n' + suggestion},
                          {2, conflict + '\n' + suggestion},
                          {3, conflict + '\n' + suggestion},
                          {4, conflict + '\n' + suggestion}};
    for (const Case& c : cases) {
        const int r = RowOfMac(sim.cams[c.cam]);
        ASSERT_GE(r, 0) << c.cam;
        for (int col = 0; col < 4; ++col) EXPECT_EQ(Tip(r, col), c.tip) << c.cam << " " << col;
        const QVariant red = list->model()->index(r, 2).data(Qt::ForegroundRole);
        EXPECT_EQ(red.isValid(), !c.tip.isEmpty()) << c.cam;
        EXPECT_EQ(list->model()->index(r, 1).data(Qt::BackgroundRole).isValid(), !c.tip.isEmpty());
    }
    // The tooltip as the pointer brings it up over the row.
    const int r1 = RowOfMac(sim.cams[1]);
    const QPoint at = list->visualRect(list->model()->index(r1, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), outside + '\n' + suggestion);
    QToolTip::hideText();
    // From the keyboard: the highlighted flagged camera's reason is in the status line; an
    // unflagged one clears it.
    ASSERT_TRUE(Select(sim.cams[0].ip));
    EXPECT_TRUE(dlg->StatusLine()->text().isEmpty());
    list->setFocus();
    const int r0 = RowOfMac(sim.cams[0]);
    QTest::keyClick(list, r1 > r0 ? Qt::Key_Down : Qt::Key_Up);
    for (int i = 1; i < std::abs(r1 - r0); ++i)
        QTest::keyClick(list, r1 > r0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(dlg->Cameras().CurSel(), r1);
    EXPECT_EQ(dlg->StatusLine()->text(), outside + ' ' + suggestion);
    // Both follow the language picked in the window.
    auto* lang = dlg->findChild<QComboBox*>("cbo1000_language");
    lang->setCurrentIndex(3);
    emit lang->activated(3);
    const std::wstring pl[2] = {LoadStrIn(3, 204), LoadStrIn(3, 206)};
    EXPECT_EQ(Tip(r1, 0), QString::fromStdWString(pl[0] + L"\n" + pl[1]));
    EXPECT_EQ(dlg->StatusLine()->text(), QString::fromStdWString(pl[0] + L" " + pl[1]));
    lang->setCurrentIndex(0);
    emit lang->activated(0);
    ASSERT_TRUE(Select(sim.cams[0].ip));
    EXPECT_TRUE(dlg->StatusLine()->text().isEmpty());
}

// A flood of replies is handled in slices between other events; the flags keep up with
// it and no camera is left waiting in the inbox.
TEST_F(MisplacedTest, AFloodIsListedAndFlaggedInFull) {
    SimFleet sim(3000);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) {
        for (size_t i = 0; i < v.size(); i += 10)
            v[i].ip = "10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    });
    Open();
    const auto flagged = [&] {
        int n = 0;
        for (int r = 0; r < Rows(); ++r) n += !Tip(r, 0).isEmpty();
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3000; }, 5000)) << Rows();
    EXPECT_TRUE(WaitUntil([&] { return flagged() == 300; }, 3000)) << flagged();
}

// The rule's address is taken by a listed camera: the user is asked about the next free
// one, which the page shows meanwhile. Cancel sends nothing and the page shows the
// camera's own address again; OK sends the free address. The gateway counts as taken too.
TEST_F(MisplacedTest, OneKeySetProposesTheNextFreeAddressWhenTheRulesIsTaken) {
    if (!PrivateNetwork::bHaveAddresses) GTEST_SKIP() << "no private addresses";
    SimFleet sim(4);
    const char* ips[4] = {"127.0.10.55", "192.168.1.55", "192.168.1.56", "127.0.10.1"};
    sim.fleet.With([&](std::vector<camsim::SimCamera>& v) {
        for (size_t i = 0; i < 4; ++i) {
            v[i].ip = ips[i];
            v[i].dhcp = 0;
        }
    });
    CPlannedAdapters cards({"192.168.1.10"});  // gateway 192.168.1.1
    Open(&cards);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 4; }, 3000));
    ProposalAnswer answers;
    answers.pPage = &Page();
    struct Case {
        size_t cam;
        bool bAgree;
        const char* rule;
        const char* proposed;
    };
    const Case cases[] = {{0, false, "192.168.1.55", "192.168.1.57"},
                          {0, true, "192.168.1.55", "192.168.1.57"},
                          // .2 and .3 are the adapter's DNS servers.
                          {3, true, "192.168.1.1", "192.168.1.4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.proposed) + (c.bAgree ? " OK" : " Cancel"));
        answers.proposals.clear();
        answers.bAgree = c.bAgree;
        const uint64_t nSetsBefore = sim.responder->SetRequests();
        ASSERT_TRUE(Select(ips[c.cam]));
        LoginAnswer login("admin", "123456", true);
        Press("btn1021_onekey");
        ASSERT_EQ(answers.proposals.size(), 1u);
        EXPECT_EQ(answers.proposals[0], Str(207).arg(c.rule, c.proposed));
        EXPECT_EQ(answers.shownIP, c.proposed);
        if (!c.bAgree) {
            EXPECT_EQ(login.shown, 0);
            EXPECT_EQ(Page().m_ipAddr->Text(), ips[c.cam]);
            EXPECT_FALSE(Page().m_ipAddr->IsEdited());
            Pump(300);
            EXPECT_EQ(sim.responder->SetRequests(), nSetsBefore);
            continue;
        }
        EXPECT_EQ(login.shown, 1);
        ASSERT_TRUE(WaitUntil([&] { return sim.responder->SetRequests() > nSetsBefore; }, 3000));
        // Watched like any accepted change: seen there, and selected at its new row.
        const QString seen =
            Str(202).arg(QString::fromStdString(MacOf(sim.cams[c.cam])),
                         QString(c.proposed) + ':' + QString::number(sim.cams[c.cam].httpPort));
        ASSERT_TRUE(WaitUntil([&] { return dlg->StatusLine()->text() == seen; }, 3000))
            << dlg->StatusLine()->text().toStdString();
        EXPECT_EQ(dlg->Cameras().CurSel(), RowOf(c.proposed));
        EXPECT_EQ(Cam(sim, c.cam).ip, c.proposed);
    }
}

// The save dialog offers text, CSV and JSON; the typed extension decides when it names
// one of them, else the type picked. Both forms parse and carry every camera and its flags.
TEST_F(MisplacedTest, ExportWritesTheTypeChosenByFilterOrExtension) {
    SimFleet sim(3);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) {
        v[0].name = "Gate, \"north\"";
        v[1].ip = "192.168.7.7";
    });
    Open();
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 3000));
    QTemporaryDir tmp;
    struct Case {
        int nType;  // 0 text, 1 CSV, 2 JSON
        const char* file;
        bool bJson;
    };
    const Case cases[] = {
        {1, "a.csv", false}, {2, "b", true}, {1, "c.json", true}, {2, "d.CSV", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = tmp.filePath(c.file);
        ChosenFile chosen(path);
        chosen.m_nType = c.nType;
        Press("btn1018_export");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string text = f.readAll().toStdString();
        // name, outside_subnet of each camera by its MAC text
        std::map<std::string, std::pair<std::string, std::string>> got;
        if (c.bJson) {
            Json::Value root;
            ASSERT_TRUE(Json::Reader().parse(text, root));
            ASSERT_TRUE(root.isArray());
            for (const Json::Value& v : root)
                got[v["mac"].asString()] = {v["name"].asString(),
                                            v["outside_subnet"].asBool() ? "true" : "false"};
        } else {
            const auto rows = ReadCsv(text);
            ASSERT_FALSE(rows.empty());
            const auto& head = rows[0];
            const auto col = [&](const char* n) {
                return size_t(std::find(head.begin(), head.end(), n) - head.begin());
            };
            ASSERT_LT(col("outside_subnet"), head.size());
            for (size_t i = 1; i < rows.size(); ++i)
                got[rows[i][col("mac")]] = {rows[i][col("name")], rows[i][col("outside_subnet")]};
        }
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const std::string mac = MacOf(sim.cams[i]);
            ASSERT_EQ(got.count(mac), 1u) << mac;
            EXPECT_EQ(got[mac].first, Cam(sim, i).name);
            EXPECT_EQ(got[mac].second, i == 1 ? "true" : "false");
        }
    }
}

}  // namespace
