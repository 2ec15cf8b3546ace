#include <dirent.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "base/app_messages.h"
#include "base/clock.h"
#include "base/fixed_field.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/pages/general_page.h"
#include "gui/pages/others_page.h"
#include "gui/upgrade/smart_upgrade_page.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

namespace {

const auto* const g_net = ::testing::AddGlobalTestEnvironment(new CPrivateNetworkEnv);

int ProcessThreads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        SetLanguage(0);
        zv::SetTimeScale(1);
    }
    void TearDown() override { zv::SetTimeScale(1); }

    std::unique_ptr<CZarvonDlg> Open(IAdapterSource* src = nullptr) {
        auto dlg = std::make_unique<CZarvonDlg>(nullptr, src ? src : &lo);
        list = dlg->CameraListView();
        return dlg;
    }
    template <class T>
    T* Child(CZarvonDlg& dlg, const char* name) {
        T* w = dlg.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString CountText(CZarvonDlg& dlg) { return Child<QLabel>(dlg, "lbl1019_count")->text(); }
    int Rows() const { return list->model()->rowCount(); }
    QString Text(int r, int c) const { return list->model()->index(r, c).data().toString(); }
    int RowOfIp(const std::string& ip) {
        for (int r = 0; r < Rows(); ++r)
            if (Text(r, 2) == QString::fromStdString(ip)) return r;
        return -1;
    }
    void ClickRow(int r) {
        const QRect rc = list->visualRect(list->model()->index(r, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rc.center());
    }
    bool ButtonsEnabled(CZarvonDlg& dlg) {
        return Child<QPushButton>(dlg, "btn1_apply")->isEnabled() &&
               Child<QPushButton>(dlg, "btn1021_onekey")->isEnabled();
    }
    bool ButtonsDisabled(CZarvonDlg& dlg) {
        return !Child<QPushButton>(dlg, "btn1_apply")->isEnabled() &&
               !Child<QPushButton>(dlg, "btn1021_onekey")->isEnabled();
    }

    CRecordingBoxes boxes;
    CFakeAdapters lo{{{"Loopback adapter", "127.0.0.1"}}};
    QTableView* list = nullptr;
};

TEST_F(MainWindowTest, LayoutFollowsTheControlTableInDialogUnits) {
    auto dlg = Open();
    const CDialogUnits& du = dlg->Units();
    const QSize grow = dlg->GrowthDu();
    // The template, and the status line under it.
    EXPECT_EQ(dlg->size(), du.Size(419 + grow.width(), 274 + kStatusRowDu + grow.height()));
    // Where the controls sit, in dialog units, and which of them take the window's growth
    // (dx, dy): the frames and lists grow, what is under them moves down, the buttons
    // under the tab control move by half the added width.
    enum Grow { kStay, kMoveX, kMoveY, kMoveHalfXAndY, kGrowY, kGrowXY };
    struct Want {
        const char* name;
        int x, y, cx, cy;
        Grow grow;
    } wants[] = {
        {"grp1002_computer", 2, 3, 187, 109, kStay},
        {"edt1003_ip", 75, 28, 106, 14, kStay},
        {"grp1015_cameras", 2, 112, 187, 139, kGrowY},
        {"lst1017_cameras", 5, 122, 181, 110, kGrowY},
        {"lbl1019_count", 8, 237, 99, 8, kMoveY},
        {"btn1018_export", 130, 234, 50, 14, kMoveY},
        {"btn1021_onekey", 130, 256, 50, 14, kMoveY},
        {"grp1016_camera_info", 192, 3, 224, 248, kGrowXY},
        {"tab1022_pages", 195, 21, 219, 226, kGrowXY},
        {"btn1020_find", 218, 256, 50, 14, kMoveHalfXAndY},
        {"btn1_apply", 279, 256, 50, 14, kMoveHalfXAndY},
        {"btn2_close", 340, 256, 50, 14, kMoveHalfXAndY},
    };
    const int dx = grow.width(), dy = grow.height();
    for (Want c : wants) {
        if (c.grow == kMoveY || c.grow == kMoveHalfXAndY) c.y += dy;
        if (c.grow == kMoveHalfXAndY) c.x += dx / 2;
        if (c.grow == kGrowY || c.grow == kGrowXY) c.cy += dy;
        if (c.grow == kGrowXY) c.cx += dx;
        QWidget* w = Child<QWidget>(*dlg, c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), du.Rect(c.x, c.y, c.cx, c.cy)) << c.name;
    }
    // The language box keeps its place at the frame's right end (its height is the
    // toolkit's).
    QWidget* lang = Child<QWidget>(*dlg, "cbo1000_language");
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->pos(), du.Rect(337 + dx, 1, 77, 133).topLeft());
    EXPECT_EQ(lang->width(), du.Rect(337 + dx, 1, 77, 133).width());
    // The four columns fill the list less its 6-pixel frame (up to the rest of a division
    // by four); the name and address columns are the widest, the first the narrowest.
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += list->columnWidth(i);
    EXPECT_LE(sum, list->width() - 6);
    EXPECT_GT(sum, list->width() - 6 - 4);
    EXPECT_EQ(list->columnWidth(1) - list->columnWidth(0), 50);
    EXPECT_EQ(list->columnWidth(2) - list->columnWidth(0), 60);
    EXPECT_EQ(list->columnWidth(3) - list->columnWidth(0), 10);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->showGrid());
    EXPECT_TRUE(list->horizontalHeader()->sectionsMovable());
    auto* tab = Child<QTabWidget>(*dlg, "tab1022_pages");
    ASSERT_EQ(tab->count(), 3);
    EXPECT_EQ(tab->tabText(2), "Smart Upgrade");
    EXPECT_EQ(tab->widget(0), dlg->PageGeneral());
    EXPECT_EQ(dlg->PageOthers()->m_context.pCredentials, &dlg->Credentials());
    EXPECT_NE(dlg->PageOthers()->m_context.pCameras, nullptr);
    EXPECT_EQ(dlg->PageSmart()->m_context.pCameras, dlg->Presenter().JobContext().pCameras);
}

TEST_F(MainWindowTest, FleetIsListedWithinOnePass) {
    SimFleet sim(6);
    auto dlg = Open();
    EXPECT_EQ(CountText(*dlg), "Count:0");
    EXPECT_FALSE(Child<QPushButton>(*dlg, "btn1018_export")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 6; }, 1500));
    EXPECT_EQ(sim.responder->SearchRequests(), 1u) << "one search pass went out";
    EXPECT_EQ(CountText(*dlg), "Count:6");
    EXPECT_TRUE(Child<QPushButton>(*dlg, "btn1018_export")->isEnabled());
    for (const camsim::SimCamera& c : sim.cams) {
        const int r = RowOfIp(c.ip);
        ASSERT_GE(r, 0) << c.ip;
        EXPECT_EQ(Text(r, 1), QString::fromStdString(c.name));
        EXPECT_EQ(Text(r, 3), QString::number(c.httpPort));
        EXPECT_FALSE(Text(r, 0).isEmpty());
    }
    EXPECT_TRUE(ButtonsDisabled(*dlg));
    EXPECT_EQ(dlg->PageGeneral()->ShownCamera(), nullptr);

    // Find searches at once instead of at the next 2-second turn.
    dlg->OnFind();
    EXPECT_TRUE(WaitUntil([&] { return sim.responder->SearchRequests() == 2; }, 1000));
    // While another walker holds the list, Find does nothing.
    ASSERT_TRUE(dlg->Cameras().TryLock());
    dlg->OnFind();
    Pump(300);
    dlg->Cameras().Unlock();
    EXPECT_EQ(sim.responder->SearchRequests(), 2u);
}

TEST_F(MainWindowTest, SilentCameraGoesAtTheSecondPruneAndRenamedOneIsRefreshedInPlace) {
    zv::SetTimeScale(10);  // a pass every 200 ms, a prune every 400 ms
    SimFleet sim(4);
    auto dlg = Open();
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 4; }, 3000));
    const int renamedRow = RowOfIp(sim.cams[1].ip);
    sim.Rename(1, "Renamed camera");
    const uint64_t searchesAtSilence = sim.responder->SearchRequests();
    sim.SetSilent(2, true);
    ASSERT_TRUE(WaitUntil([&] { return RowOfIp(sim.cams[2].ip) < 0; }, 5000));
    // Gone after two prunes at most, i.e. within four passes of falling silent.
    EXPECT_LE(sim.responder->SearchRequests() - searchesAtSilence, 5u);
    EXPECT_GE(sim.responder->SearchRequests() - searchesAtSilence, 1u);
    EXPECT_EQ(CountText(*dlg), "Count:3");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return RowOfIp(sim.cams[1].ip) >= 0 &&
                   Text(RowOfIp(sim.cams[1].ip), 1) == "Renamed camera";
        },
        3000));
    EXPECT_EQ(RowOfIp(sim.cams[1].ip), renamedRow) << "the renamed camera keeps its row";
    EXPECT_EQ(Rows(), 3);
}

TEST_F(MainWindowTest, SelectionIsTheHighlightedRowAndAPrunedSelectionClearsBoth) {
    zv::SetTimeScale(10);
    SimFleet sim(3);
    auto dlg = Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 3000));
    auto shownIp = [&] {
        const CameraEntry* e = dlg->PageGeneral()->ShownCamera();
        return e ? std::string(e->params.szIP) : std::string();
    };
    auto highlighted = [&] {
        const QModelIndexList sel = list->selectionModel()->selectedRows();
        return sel.size() == 1 ? sel.front().row() : -1;
    };
    ClickRow(RowOfIp(sim.cams[0].ip));
    EXPECT_EQ(shownIp(), sim.cams[0].ip);
    EXPECT_TRUE(ButtonsEnabled(*dlg));

    // The arrow keys move the selection with the highlight: the pages follow.
    list->setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(list, Qt::Key(key));
        const int r = highlighted();
        ASSERT_GE(r, 0);
        EXPECT_EQ(dlg->Cameras().CurSel(), r);
        EXPECT_EQ(QString::fromStdString(shownIp()), Text(r, 2));
        EXPECT_EQ(std::string(dlg->PageOthers()->ShownCamera()->params.szIP), shownIp());
        EXPECT_EQ(std::string(dlg->PageSmart()->ShownCamera()->params.szIP), shownIp());
    }

    // A camera above the selected one goes: the same camera stays selected and highlighted.
    const std::string selectedIp = shownIp();
    const size_t above = RowOfIp(sim.cams[0].ip) < RowOfIp(selectedIp) ? 0 : 2;
    sim.SetSilent(above, true);
    ASSERT_TRUE(WaitUntil([&] { return RowOfIp(sim.cams[above].ip) < 0; }, 5000));
    ASSERT_GE(highlighted(), 0);
    EXPECT_EQ(Text(highlighted(), 2), QString::fromStdString(selectedIp));
    EXPECT_EQ(dlg->Cameras().CurSel(), highlighted());

    // The selected camera goes: no row is highlighted, the pages are empty.
    sim.SetSilent(1, true);
    ASSERT_TRUE(WaitUntil([&] { return RowOfIp(sim.cams[1].ip) < 0; }, 5000));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(highlighted(), -1);
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(dlg->PageGeneral()->ShownCamera(), nullptr);
    EXPECT_EQ(dlg->PageOthers()->ShownCamera(), nullptr);
    EXPECT_EQ(dlg->PageSmart()->ShownCamera(), nullptr);
    EXPECT_EQ(dlg->Cameras().CurSel(), -1);
    EXPECT_TRUE(ButtonsDisabled(*dlg));
}

// From the camera list, Tab reaches every command and the tabs within a few presses: the
// list is one stop, not one per cell.
TEST_F(MainWindowTest, TabReachesTheCommandsAndTheTabsInAFewPresses) {
    SimFleet sim(40);
    auto dlg = Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 40; }, 3000));
    ClickRow(0);  // Apply and One Key Set enabled
    list->setFocus();
    const char* wanted[] = {"btn1018_export", "btn1020_find", "btn1_apply", "btn2_close"};
    std::vector<QWidget*> seen;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.push_back(QApplication::focusWidget());
    }
    EXPECT_NE(seen[0], list) << "one Tab leaves the list";
    auto reached = [&](QWidget* w) { return std::find(seen.begin(), seen.end(), w) != seen.end(); };
    for (const char* name : wanted) EXPECT_TRUE(reached(Child<QWidget>(*dlg, name))) << name;
    EXPECT_TRUE(reached(Child<QTabWidget>(*dlg, "tab1022_pages")->tabBar()));
    // And back: Shift+Tab from Export returns to the list.
    Child<QWidget>(*dlg, "btn1018_export")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(MainWindowTest, MassPruneReloadsTheViewAndKeepsTheSelectedCameraHighlighted) {
    zv::SetTimeScale(10);
    SimFleet sim(50);
    auto dlg = Open();
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 50; }, 3000));
    const std::string kept = sim.cams[45].ip;
    list->scrollTo(list->model()->index(RowOfIp(kept), 0));
    ClickRow(RowOfIp(kept));
    ASSERT_TRUE(ButtonsEnabled(*dlg));
    for (size_t i = 0; i < 35; ++i) sim.SetSilent(i, true);  // more than one reload's worth
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 15; }, 5000));
    for (int r = 0; r < Rows(); ++r)
        EXPECT_EQ(Text(r, 2), QString::fromStdString(sim.cams[size_t(35 + r)].ip)) << r;
    const QModelIndexList sel = list->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(Text(sel.front().row(), 2), QString::fromStdString(kept));
    EXPECT_EQ(dlg->Cameras().CurSel(), sel.front().row());
    EXPECT_EQ(std::string(dlg->PageGeneral()->ShownCamera()->params.szIP), kept);
    EXPECT_TRUE(ButtonsEnabled(*dlg));
    EXPECT_EQ(CountText(*dlg), "Count:15");
}

TEST_F(MainWindowTest, AdapterSwitchEmptiesTheListAtOnceAndSearchesTheNewAdapter) {
    SimFleet sim(3);
    CFakeAdapters two{{{"Loopback adapter", "127.0.0.1"}, {"Second adapter", "127.0.0.2"}}};
    auto dlg = Open(&two);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 2000));
    ClickRow(0);
    // Still queued at the switch: a camera and a prune of the old search, which belong to
    // the old adapter, and a settings result, which the user should still see.
    auto* stale = new CameraEntry{};
    zv::CopyToField(stale->params.szIP, "127.0.99.99");
    stale->bSeen = 1;
    dlg->PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND, reinterpret_cast<zv::LPARAM>(stale));
    dlg->PostMessage(WM_SEARCH_PRUNE, 0, 0);
    dlg->PostMessage(WM_SEARCH_RESULT, SET_RESULT_OK, 0);
    auto* cbo = Child<QComboBox>(*dlg, "cbo1008_adapter");
    ASSERT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->itemText(1), "Second adapter");
    cbo->setCurrentIndex(1);
    emit cbo->activated(1);
    // The new search may already have posted its own words here, so what was dropped is
    // seen in what never shows: the old search's camera (below) and its prune.
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(CountText(*dlg), "Count:0");
    EXPECT_FALSE(Child<QPushButton>(*dlg, "btn1018_export")->isEnabled());
    EXPECT_TRUE(ButtonsDisabled(*dlg));
    EXPECT_EQ(dlg->PageGeneral()->ShownCamera(), nullptr);
    EXPECT_EQ(Child<QLineEdit>(*dlg, "edt1003_ip")->text(), "127.0.0.2");
    EXPECT_EQ(dlg->Finder().m_strBindIP, L"127.0.0.2");
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 2000));
    EXPECT_EQ(CountText(*dlg), "Count:3");
    EXPECT_LT(RowOfIp("127.0.99.99"), 0);
    ASSERT_TRUE(WaitUntil([&] { return dlg->PendingMessages() == 0; }, 2000));
    EXPECT_EQ(boxes.Count(L"Set success"), 0) << "no request waited for that answer";
}

TEST_F(MainWindowTest, NoAdapterShowsBox118OnceAndDoesNotSearch) {
    CFakeAdapters none{{}};
    auto dlg = Open(&none);
    dlg->OnFind();
    Pump(100);
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].text, "No network card information");
    EXPECT_EQ(boxes.m_boxes[0].caption, "Prompt");
    EXPECT_EQ(boxes.m_boxes[0].kind, BoxKind::Information);
    EXPECT_FALSE(dlg->IsSearching());
    EXPECT_FALSE(dlg->UpdateThread().m_hThread.joinable());
    EXPECT_EQ(CountText(*dlg), "Count:0");
}

TEST_F(MainWindowTest, LanguageSwitchKeepsCountAndExportAndRetitlesEverything) {
    SimFleet sim(2);
    auto dlg = Open();
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 2; }, 2000));
    auto* lang = Child<QComboBox>(*dlg, "cbo1000_language");
    ASSERT_EQ(lang->count(), 4);
    EXPECT_EQ(lang->itemText(1), QString::fromUtf8("简体中文"));
    struct Case {
        int nIndex;
        const char* title;
        const char* count;
        const char* find;
        const char* adapterLabel;
        const char* tab1;
        const char* column0;
    };
    const Case cases[] = {
        {1, "Zarvon V1.0.0.9", "共有摄像机:2", "查找", "网卡:", "其他信息", "类型"},
        {3, "Norvik Wyszukaj kamerę V1.0.0.9", "Znaleziono2", "Znajdź", "Karta sieciowa", "Inne",
         "Tryb"},
        {0, "Zarvon V1.0.0.9", "Count:2", "Find", "Network Adapter:", "Others", "Mode"},
    };
    for (const Case& c : cases) {
        lang->setCurrentIndex(c.nIndex);
        emit lang->activated(c.nIndex);
        EXPECT_EQ(GetLanguage(), c.nIndex);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(CountText(*dlg), QString::fromUtf8(c.count));
        EXPECT_TRUE(Child<QPushButton>(*dlg, "btn1018_export")->isEnabled());
        EXPECT_EQ(Child<QPushButton>(*dlg, "btn1020_find")->text(), QString::fromUtf8(c.find));
        EXPECT_EQ(Child<QLabel>(*dlg, "lbl1009_adapter")->text(),
                  QString::fromUtf8(c.adapterLabel));
        EXPECT_EQ(Child<QTabWidget>(*dlg, "tab1022_pages")->tabText(1), QString::fromUtf8(c.tab1));
        EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.column0));
        EXPECT_EQ(Child<QGroupBox>(*dlg, "grp1015_cameras")->title(),
                  QString::fromStdWString(LoadStrId(109)));
        // The General page took the new language too.
        EXPECT_EQ(dlg->PageGeneral()->findChild<QLabel*>("lbl1037_name")->text(),
                  QString::fromStdWString(LoadStrId(132)));
    }
    EXPECT_EQ(Rows(), 2);
}

// An adapter without an IPv4 address says so where the count stands and searches
// nothing (bound to no address, a search would list another network's cameras).
TEST_F(MainWindowTest, AdapterWithoutIPv4SaysSoAndDoesNotSearch) {
    SimFleet sim(2);
    CFakeAdapters cards{{{"No address", "0.0.0.0"}, {"Loopback adapter", "127.0.0.1"}}};
    auto dlg = Open(&cards);
    EXPECT_FALSE(dlg->IsSearching());
    for (int lang : {0, 1, 2, 3}) {
        auto* cbo = Child<QComboBox>(*dlg, "cbo1000_language");
        cbo->setCurrentIndex(lang);
        emit cbo->activated(lang);
        EXPECT_EQ(CountText(*dlg), QString::fromStdWString(LoadStrIn(lang, 200))) << lang;
    }
    auto* cbo = Child<QComboBox>(*dlg, "cbo1000_language");
    cbo->setCurrentIndex(0);
    emit cbo->activated(0);
    Pump(300);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(sim.responder->SearchRequests(), 0u);
    auto* adapter = Child<QComboBox>(*dlg, "cbo1008_adapter");
    adapter->setCurrentIndex(1);
    emit adapter->activated(1);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 2; }, 2000));
    EXPECT_EQ(CountText(*dlg), "Count:2");
    EXPECT_TRUE(boxes.m_boxes.empty());
}

TEST_F(MainWindowTest, SendFailuresShowOneBoxAtATimeAndStrayAnswersNothing) {
    // Failed sends, as the scheduler reports them: a box each, but none on top of an
    // open one (the real box runs the event loop, and a dead network fails every pass).
    auto dlg = Open();
    const std::wstring k122 = L"Search send failure, please check the network connection.";
    int nNested = 0;
    boxes.onShow = [&] {
        if (nNested++ > 0) return;
        dlg->PostMessage(WM_SEARCH_RESULT, 2, 0);
        Pump(50);
    };
    dlg->PostMessage(WM_SEARCH_RESULT, 2, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return boxes.Count(k122) >= 1 && dlg->PendingMessages() == 0; }, 2000));
    EXPECT_EQ(boxes.Count(k122), 1) << "the failure during the open box is not boxed again";
    EXPECT_EQ(boxes.m_boxes.back().caption, "Prompt");
    EXPECT_EQ(boxes.m_boxes.back().kind, BoxKind::Information);
    boxes.onShow = nullptr;
    dlg->PostMessage(WM_SEARCH_RESULT, 2, 0);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count(k122) == 2; }, 2000)) << "closed: a new box";
    dlg->done(0);
    boxes.m_boxes.clear();
    auto dlg2 = Open();
    // Settings answers with no request waiting, and a socket that cannot be set up.
    dlg2->PostMessage(WM_SEARCH_RESULT, SET_RESULT_OK, 0);
    dlg2->PostMessage(WM_SEARCH_RESULT, SET_RESULT_BAD_AUTH, 0);
    dlg2->PostMessage(WM_SEARCH_RESULT, SET_RESULT_NO_RIGHT, 0);
    dlg2->PostMessage(WM_SEARCH_RESULT, 1, 0);
    ASSERT_TRUE(WaitUntil(
        [&] { return dlg2->StatusLine()->text() == QString::fromStdWString(LoadStrId(300)); },
        2000));
    EXPECT_TRUE(boxes.m_boxes.empty());
}

TEST_F(MainWindowTest, CloseDuringASearchLeavesNoThreadRunning) {
    {
        // The toolkit starts threads of its own when a first window shows.
        CFakeAdapters none{{}};
        auto warmUp = Open(&none);
        warmUp->show();
        Pump(50);
    }
    const int threadsBefore = ProcessThreads();
    zv::SetTimeScale(10);
    {
        SimFleet sim(3);
        auto dlg = Open();
        dlg->show();
        ASSERT_TRUE(WaitUntil([&] { return Rows() == 3; }, 2000));
        ASSERT_TRUE(dlg->IsSearching());
        // A found camera still queued when the window goes: its block goes with it.
        auto* block = new CameraEntry{};
        ASSERT_TRUE(dlg->PostMessage(WM_SEARCH_RESULT, SEARCH_EVENT_FOUND,
                                     reinterpret_cast<zv::LPARAM>(block)));
        dlg->close();
        EXPECT_FALSE(dlg->IsSearching());
        EXPECT_FALSE(dlg->UpdateThread().m_hThread.joinable());
        EXPECT_FALSE(dlg->Finder().m_hThread.joinable());
        EXPECT_EQ(dlg->PageGeneral(), nullptr) << "pages go after the search stopped";
        EXPECT_FALSE(dlg->PostMessage(WM_SEARCH_PRUNE, 0, 0)) << "a closed window takes nothing";
        Pump(50);
        EXPECT_EQ(Rows(), 3);
    }
    EXPECT_LE(ProcessThreads(), threadsBefore);
}

}  // namespace
