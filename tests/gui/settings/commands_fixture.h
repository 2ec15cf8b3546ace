// What the tests of the main window's commands share: the One Key Set addresses on this
// namespace's loopback, adapters with given addresses, a chosen save file, an answered
// login dialog, and the window opened on a loopback adapter against a simulated fleet.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "camsim/fleet.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/controls/limit_edit.h"
#include "gui/pages/general_page.h"
#include "gui/pages/login_dialog.h"
#include "gui/services/file_dialog.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "qt_app_env.h"

class PrivateNetwork : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the first socket thread: every thread started later inherits it.
        if (!EnterPrivateNetworkNamespace()) {
            std::fprintf(stderr, "note: no private namespace; One Key Set cases skipped\n");
            return;
        }
        // The PC addresses of the One Key Set cases, on this namespace's loopback only.
        bHaveAddresses = true;
        for (const char* a : {"192.168.1.10", "192.168.1.55", "192.168.1.255"}) {
            const std::string cmd = std::string("ip addr add ") + a + "/32 dev lo 2>/dev/null";
            bHaveAddresses = std::system(cmd.c_str()) == 0 && bHaveAddresses;
        }
    }
    static inline bool bHaveAddresses = false;
};

// Adapters with every address given by the test.
class CPlannedAdapters : public IAdapterSource {
public:
    explicit CPlannedAdapters(std::vector<std::string> ips) : m_ips(std::move(ips)) {}
    int QueryAdapters(std::vector<AdapterRecord>& out) override {
        uint32_t index = 1;
        for (const std::string& ip : m_ips) {
            out.push_back(FakeAdapterRecord(index, "{card" + std::to_string(index) + "}",
                                            "Card " + ip, ip, "255.255.255.0", "192.168.1.1", 6));
            ++index;
        }
        return 0;
    }
    int QueryDns(uint32_t, std::vector<std::string>& out) override {
        out = {"192.168.1.2", "192.168.1.3"};
        return 0;
    }

private:
    std::vector<std::string> m_ips;
};

class ChosenFile : public IFileDialogService {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) { SetFileDialogService(this); }
    ~ChosenFile() override { SetFileDialogService(nullptr); }
    QString GetSaveFileName(QWidget*, const QString& proposed, const QString& filter,
                            QString* selected) override {
        m_proposed = proposed;
        m_filter = filter;
        // The type the user picked: the filter's entry m_nType (the first by default).
        if (selected) *selected = filter.split(QStringLiteral(";;")).value(m_nType);
        return m_path;
    }
    QString GetOpenFileName(QWidget*, const QString&) override { return QString(); }
    QString m_path, m_proposed, m_filter;
    int m_nType = 0;
};

// Answers every login dialog that opens: fills both fields, then OK or Cancel. onShown
// sees the window while the dialog is up.
class LoginAnswer {
public:
    LoginAnswer(QString user, QString pwd, bool bOk) : m_user(user), m_pwd(pwd), m_bOk(bOk) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    std::function<void()> onShown;
    int shown = 0;
    QString offeredUser, offeredPwd;

private:
    void Poll() {
        auto* dlg = qobject_cast<CDlgLogin*>(QApplication::activeModalWidget());
        if (!dlg || dlg->property("answered").toBool()) return;
        dlg->setProperty("answered", true);
        ++shown;
        // What the dialog offered before it is answered.
        offeredUser = dlg->findChild<QLineEdit*>("edt1055_account")->text();
        offeredPwd = dlg->findChild<QLineEdit*>("edt1056_password")->text();
        if (onShown) onShown();
        dlg->findChild<QLineEdit*>("edt1055_account")->setText(m_user);
        dlg->findChild<QLineEdit*>("edt1056_password")->setText(m_pwd);
        dlg->findChild<QPushButton*>(m_bOk ? "btn1_ok" : "btn2_cancel")->click();
    }
    QString m_user, m_pwd;
    bool m_bOk;
    QTimer m_timer;
};

// The camera's MAC as the list writes it.
inline std::string MacOf(const camsim::SimCamera& c) {
    const CameraParams p = camsim::ParamsOf(c);
    return QString::fromStdWString(MacText(p.byMacAddr)).toStdString();
}

inline std::vector<uint8_t> Bytes(const CameraParams& p) {
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    return std::vector<uint8_t>(b, b + sizeof p);
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        SetLanguage(0);
        zv::SetTimeScale(10);
    }
    void TearDown() override { zv::SetTimeScale(1); }

    void Open(IAdapterSource* src = nullptr) {
        dlg = std::make_unique<CZarvonDlg>(nullptr, src ? src : &lo);
        list = dlg->CameraListView();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    int Rows() const { return list->model()->rowCount(); }
    QString Text(int r, int c) const { return list->model()->index(r, c).data().toString(); }
    int RowOf(const std::string& ip) {
        for (int r = 0; r < Rows(); ++r)
            if (Text(r, 2) == QString::fromStdString(ip)) return r;
        return -1;
    }
    bool Select(const std::string& ip) {
        if (!WaitUntil([&] { return RowOf(ip) >= 0; }, 3000)) return false;
        const QRect rc = list->visualRect(list->model()->index(RowOf(ip), 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rc.center());
        return dlg->Cameras().CurSel() == RowOf(ip);
    }
    camsim::SimCamera Cam(SimFleet& sim, size_t i) {
        return sim.fleet.With([&](std::vector<camsim::SimCamera>& v) { return v[i]; });
    }
    // Clicks the button; a command that asks the link first runs on to its end.
    void Press(const char* name) {
        QTest::mouseClick(dlg->findChild<QPushButton*>(name), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !dlg->Presenter().AddressChecking(); }, 10000));
    }
    CDlgBasicInfo& Page() { return *dlg->PageGeneral(); }

    CRecordingBoxes boxes;
    CFakeAdapters lo{{{"Loopback adapter", "127.0.0.1"}}};
    std::unique_ptr<CZarvonDlg> dlg;
    QTableView* list = nullptr;
};
