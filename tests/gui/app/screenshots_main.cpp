// Writes PNG screenshots of the main window with a simulated fleet listed (each of its
// three tabs), the General page with a camera selected, the login dialog, the About box
// and a question box; then of misplaced cameras flagged in the list (with a flagged
// camera's tooltip, and its reason in the status line), One Key Set's question about a
// free address, and the status line after a change was seen and after one was not; with
// --onvif N, N simulated ONVIF devices listed beside the cameras, a device row selected
// (General and Others tabs) and a camera of ours after it. One of each per language, into
// the folder given as the first argument (default: a new folder under /tmp), and prints
// that folder.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "gui/app/about_dlg.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/controls/limit_edit.h"
#include "gui/pages/general_page.h"
#include "gui/pages/login_dialog.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "onvif_responder.h"

namespace {

// Shows the boxes whose text starts with a given prefix for real, grabs them and answers
// Cancel; records (and answers OK to) every other box.
class CGrabbedBoxes : public CRecordingBoxes {
public:
    bool Show(BoxKind kind, const QString& caption, const QString& text) override {
        if (m_prefix.isEmpty() || !text.startsWith(m_prefix))
            return CRecordingBoxes::Show(kind, caption, text);
        QTimer::singleShot(300, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->grab().save(m_path);
                box->close();
            }
        });
        SetMessageBoxService(nullptr);
        const bool ok = MessageBoxes().Show(kind, caption, text);
        SetMessageBoxService(this);
        return ok;
    }
    QString m_prefix, m_path;
};

// Answers the next login dialog with the simulated cameras' account.
void AnswerLogin() {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* login = qobject_cast<CDlgLogin*>(QApplication::activeModalWidget());
        if (!login) return;
        login->findChild<QLineEdit*>("edt1056_password")->setText("123456");
        login->findChild<QPushButton*>("btn1_ok")->click();
        poll->deleteLater();
    });
    poll->start(20);
}

int RowOfIp(QTableView* list, const char* ip) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 2).data().toString() == ip) return r;
    return -1;
}

void ClickRow(QTableView* list, int r) {
    const QRect rc = list->visualRect(list->model()->index(r, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rc.center());
}

// The misplaced cameras, their tooltip, One Key Set's question and the change watch, in
// the language in force.
void MisplacedShots(const QString& dir, const char* name, CGrabbedBoxes& boxes) {
    SimFleet sim(8);
    sim.fleet.With([](std::vector<camsim::SimCamera>& v) {
        v[1].ip = "192.168.1.10";  // a box of new cameras at one factory address
        v[2].ip = "192.168.1.10";
        v[3].ip = "127.0.0.1";    // the PC's own address
        v[4].ip = "127.0.10.30";  // One Key Set's rule gives 127.0.0.30: taken by camera 5
        v[4].dhcp = 0;
        v[5].ip = "127.0.0.30";
        v[6].ignoreSettings = true;
        v[6].dhcp = 0;
        v[7].dhcp = 0;
    });
    CFakeAdapters lo{{{"Loopback Pseudo-Interface 1", "127.0.0.1"}}};
    CZarvonDlg dlg(nullptr, &lo);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) std::fprintf(stderr, "screenshots: not exposed\n");
    QTableView* list = dlg.CameraListView();
    if (!WaitUntil([&] { return list->model()->rowCount() == 8; }, 5000))
        std::fprintf(stderr, "screenshots: %d of 8 cameras listed\n", list->model()->rowCount());
    Pump(300);
    const auto file = [&](const char* what) {
        return QDir(dir).filePath(QString("%1-%2.png").arg(what, name));
    };
    // A flagged camera selected: the status line says why; its tooltip over the list.
    const int flagged = RowOfIp(list, "192.168.1.10");
    ClickRow(list, flagged);
    Pump(100);
    dlg.grab().save(file("flags"));
    const QPoint at = list->visualRect(list->model()->index(flagged, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    Pump(200);
    // The tooltip is a window of its own: the list with the tooltip laid over it where it
    // shows.
    QPixmap shot = dlg.grab();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || std::strcmp(w->metaObject()->className(), "QTipLabel") != 0)
            continue;
        QPainter paint(&shot);
        paint.drawPixmap(dlg.mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab());
    }
    shot.save(file("flags-tooltip"));
    // One Key Set on camera 4: the rule's address is taken, the free one is proposed.
    ClickRow(list, RowOfIp(list, "127.0.10.30"));
    boxes.m_prefix = QString::fromStdWString(LoadStrId(207)).section('%', 0, 0);
    boxes.m_path = file("onekey-proposal");
    QTest::mouseClick(dlg.findChild<QPushButton*>("btn1021_onekey"), Qt::LeftButton);
    WaitUntil([&] { return !dlg.Presenter().AddressChecking(); }, 10000);  // the link asked first
    boxes.m_prefix.clear();
    // A change that is seen, and one the camera accepts and ignores.
    for (const char* ip : {sim.cams[7].ip.c_str(), sim.cams[6].ip.c_str()}) {
        const bool bIgnored = ip == sim.cams[6].ip;
        ClickRow(list, RowOfIp(list, ip));
        dlg.PageGeneral()->m_editPort->setText("8088");
        const int nAccepted = boxes.Count(LoadStrId(123));
        AnswerLogin();
        QTest::mouseClick(dlg.findChild<QPushButton*>("btn1_apply"), Qt::LeftButton);
        // The camera accepts the request, and the watch ends one way or the other.
        if (!WaitUntil(
                [&] {
                    return boxes.Count(LoadStrId(123)) > nAccepted && !dlg.SettingsWatch().Active();
                },
                15000))
            std::fprintf(stderr, "screenshots: no watch result (%s)\n",
                         qPrintable(dlg.StatusLine()->text()));
        dlg.grab().save(file(bIgnored ? "watch-not-seen" : "watch-seen"));
    }
    dlg.done(0);
}

// ONVIF devices answering WS-Discovery on loopback beside four cameras: a device row
// selected (the General and Others tabs), then a camera of ours.
void DeviceShots(const QString& dir, const char* name, int nDevices) {
    SimFleet sim(4);
    camsim::OnvifResponder onvif(camsim::MakeOnvifDevices(size_t(nDevices), 0, "127.0.0.60", 8080));
    if (!onvif.Start(1)) std::fprintf(stderr, "screenshots: the ONVIF devices did not start\n");
    CFakeAdapters lo{{{"Loopback Pseudo-Interface 1", "127.0.0.1"}}};
    CZarvonDlg dlg(nullptr, &lo);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) std::fprintf(stderr, "screenshots: not exposed\n");
    QTableView* list = dlg.CameraListView();
    // A printer that announces itself with no web port, as the finder would hand it over.
    zv::wsd::WsdEndpoint printer;
    printer.strAddress = "urn:uuid:7072696e-7465-4000-8000-000000000001";
    printer.nTypes = zv::wsd::TYPE_DEVPROF_DEVICE;
    printer.strName = "Printer";
    printer.strIP = "127.0.0.70";
    zv::wsd::WsdMessage msg;
    msg.nKind = zv::wsd::MessageKind::kHello;
    msg.vecEndpoints = {printer};
    zv::wsd::WsdEvent hello;
    hello.nKind = zv::wsd::WsdEvent::kHello;
    hello.pMessage = &msg;
    dlg.Presenter().Session().OnWsdEvent(hello);
    const int nRows = 5 + nDevices;
    if (!WaitUntil([&] { return list->model()->rowCount() == nRows; }, 8000))
        std::fprintf(stderr, "screenshots: %d of %d rows listed\n", list->model()->rowCount(),
                     nRows);
    Pump(300);
    const auto file = [&](const char* what) {
        return QDir(dir).filePath(QString("%1-%2.png").arg(what, name));
    };
    auto* tab = dlg.findChild<QTabWidget*>("tab1022_pages");
    ClickRow(list, RowOfIp(list, "127.0.0.60"));
    Pump(100);
    dlg.grab().save(file("device"));
    tab->setCurrentIndex(1);
    Pump(50);
    dlg.grab().save(file("device-tab1"));
    tab->setCurrentIndex(0);
    ClickRow(list, RowOfIp(list, sim.cams[0].ip.c_str()));
    Pump(100);
    dlg.grab().save(file("device-camera"));
    ClickRow(list, RowOfIp(list, "127.0.0.70"));
    Pump(100);
    dlg.grab().save(file("device-printer"));
    dlg.done(0);
    onvif.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    const bool bPrivate = EnterPrivateNetworkNamespace();
    QApplication app(argc, argv);
    int nDevices = 0;
    QString dir = QDir::temp().filePath("zarvon-screenshots");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--onvif") == 0 && i + 1 < argc)
            nDevices = std::atoi(argv[++i]);
        else
            dir = QString::fromLocal8Bit(argv[i]);
    }
    QDir().mkpath(dir);
    // The group reaches loopback only when this namespace says so.
    if (nDevices > 0 && std::system("ip link set lo multicast on && "
                                    "ip route replace 224.0.0.0/4 dev lo") != 0)
        std::fprintf(stderr, "screenshots: no multicast on loopback\n");

    CGrabbedBoxes boxes;  // a box would hide the window; it is printed instead
    SimFleet sim(12);
    CFakeAdapters lo{{{"Loopback Pseudo-Interface 1", "127.0.0.1"}}};
    SetLanguage(0);
    CZarvonDlg dlg(nullptr, &lo);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) std::fprintf(stderr, "screenshots: not exposed\n");
    QTableView* list = dlg.CameraListView();
    if (!WaitUntil([&] { return list->model()->rowCount() == 12; }, 5000))
        std::fprintf(stderr, "screenshots: only %d of 12 cameras listed\n",
                     list->model()->rowCount());
    const QRect rc = list->visualRect(list->model()->index(2, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rc.center());

    const char* names[kLanguageCount] = {"english", "chinese", "japanese", "polish"};
    auto* lang = dlg.findChild<QComboBox*>("cbo1000_language");
    for (int i = 0; i < kLanguageCount; ++i) {
        lang->setCurrentIndex(i);
        emit lang->activated(i);
        Pump(100);
        const QString path = QDir(dir).filePath(QString("main-%1.png").arg(names[i]));
        if (!dlg.grab().save(path))
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        dlg.PageGeneral()->grab().save(QDir(dir).filePath(QString("general-%1.png").arg(names[i])));
        // The other two tabs, as the window shows them.
        auto* tab = dlg.findChild<QTabWidget*>("tab1022_pages");
        for (int t : {1, 2}) {
            tab->setCurrentIndex(t);
            Pump(50);
            dlg.grab().save(QDir(dir).filePath(QString("main-tab%1-%2.png").arg(t).arg(names[i])));
        }
        tab->setCurrentIndex(0);
        CDlgLogin login;
        login.show();
        Pump(50);
        login.grab().save(QDir(dir).filePath(QString("login-%1.png").arg(names[i])));
        CAboutDlg about;
        about.show();
        Pump(50);
        about.grab().save(QDir(dir).filePath(QString("about-%1.png").arg(names[i])));
        // A real question box (the one asked before an upgrade is stopped).
        SetMessageBoxService(nullptr);
        QTimer::singleShot(300, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->grab().save(QDir(dir).filePath(QString("question-%1.png").arg(names[i])));
                box->close();
            }
        });
        QuestionBox(LoadStrId(198));
        SetMessageBoxService(&boxes);
    }
    lang->setCurrentIndex(0);
    emit lang->activated(0);
    dlg.done(0);
    sim.responder->Stop();
    zv::SetTimeScale(10);  // the 10-second watch in one second
    for (int i = 0; i < kLanguageCount; ++i) {
        SetLanguage(i);
        MisplacedShots(dir, names[i], boxes);
    }
    zv::SetTimeScale(1);
    for (int i = 0; nDevices > 0 && i < kLanguageCount; ++i) {
        SetLanguage(i);
        DeviceShots(dir, names[i], nDevices);
    }
    SetLanguage(0);
    for (const RecordedBox& b : boxes.m_boxes)
        std::fprintf(stderr, "box: %s\n", qPrintable(b.text));
    if (!bPrivate) std::fprintf(stderr, "screenshots: ran in the caller's network namespace\n");
    std::printf("%s\n", qPrintable(QDir(dir).absolutePath()));
    return 0;
}
