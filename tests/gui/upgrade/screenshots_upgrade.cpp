// Writes PNG screenshots of the Smart Upgrade page with a finished log and of the manual
// upgrade dialog in the middle of an upload, one of each per language, into the folder
// given as the first argument, against simulated cameras on loopback.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/clock.h"
#include "camsim/fleet.h"
#include "gui/controls/xp_button.h"
#include "gui/services/file_dialog.h"
#include "gui/upgrade/manual_upgrade_dialog.h"
#include "gui/upgrade/smart_upgrade_page.h"
#include "gui_fixture.h"
#include "i18n/string_table.h"
#include "web/catalogue_server.h"
#include "web/web_servers.h"

namespace {

// Loopback address shared by the catalogue server, its firmware download link and the smart
// upgrade page, so the page's catalogue lookup reaches this program's server.
constexpr const char* kCatalogueIp = "127.0.9.1";

// While alive, it is the registered file dialog service: every open dialog returns m_path and
// every save dialog returns an empty name; the destructor unregisters it.
class CFixedFile : public IFileDialogService {
public:
    explicit CFixedFile(QString p) : m_path(std::move(p)) { SetFileDialogService(this); }
    ~CFixedFile() override { SetFileDialogService(nullptr); }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, QString*) override {
        return {};
    }
    QString GetOpenFileName(QWidget*, const QString&) override { return m_path; }
    QString m_path;
};

// The file format follows the name's suffix, here PNG; a failed write is only reported on stderr,
// and the run goes on.
void Save(QWidget& w, const QString& dir, const QString& name) {
    const QString path = QDir(dir).filePath(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
}

// Only params is filled from camera i, read through fleet.With; the rest of the entry stays
// value-initialised.
CameraEntry EntryOf(camsim::Fleet& fleet, size_t i) {
    CameraEntry e{};
    e.params =
        fleet.With([&](std::vector<camsim::SimCamera>& c) { return camsim::ParamsOf(c[i]); });
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bPrivate = EnterPrivateNetworkNamespace();
    QApplication app(argc, argv);
    const QString dir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath("zarvon-screenshots");
    QDir().mkpath(dir);
    CRecordingBoxes boxes;  // the result boxes are printed, not shown

    camsim::Fleet fleet;
    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(2, "402613");
    cams[0].version = "48.3.16.25";
    cams[0].dhcp = 0;
    cams[0].restartMs = 200;
    cams[1].dhcp = 0;
    cams[1].webFault =
        camsim::kFaultChunked;  // chunked replies with pauses: the upload stays visible
    cams[1].faultChunks = 2;
    cams[1].faultDelayMs = 2500;
    for (const auto& c : cams) fleet.Add(c);
    camsim::WebServers web(fleet);
    web.Start();
    camsim::CatalogueServer catalogue(kCatalogueIp, 808);
    catalogue.AddEntry("48.3.16.25", "48.3.16.26", kCatalogueIp, "/firmware/48.3.16.26.bin", false);
    catalogue.Start();

    const char* file = "/tmp/zarvon-screenshot-fw.bin";
    // A 64 KiB firmware file for the manual dialog; CFixedFile makes its open button pick this
    // path.
    std::ofstream(file, std::ios::binary) << std::string(64 * 1024, 'x');
    CFixedFile chosen(QString::fromLatin1(file));

    const char* names[kLanguageCount] = {"english", "chinese", "japanese", "polish"};
    for (int i = 0; i < kLanguageCount; ++i) {
        SetLanguage(i);
        // At 50x the smart job finishes within the 20 s wait.
        zv::SetTimeScale(50);
        // Puts camera 0 back to the catalogued version, so each language's run finds the newer
        // firmware again.
        fleet.With([](std::vector<camsim::SimCamera>& c) { c[0].version = "48.3.16.25"; });
        CDlgSmartUpgd page(nullptr, kCatalogueIp);
        const CameraEntry e0 = EntryOf(fleet, 0);
        page.ShowCamera(&e0);
        page.show();
        QTest::mouseClick(page.UpgradeButton(), Qt::LeftButton);
        if (!WaitUntil([&] { return !page.IsBusy(); }, 20000))
            std::fprintf(stderr, "screenshots: the smart upgrade did not end\n");
        // Lets the last log lines paint before the grab; a job that did not end is still saved.
        Pump(50);
        Save(page, dir, QString("smart-upgrade-%1.png").arg(names[i]));

        // Real time keeps camera 1's 2500 ms reply pauses long enough for the upload status to be
        // captured.
        zv::SetTimeScale(1);
        CManualUpgd dlg;
        dlg.m_entry = EntryOf(fleet, 1);
        dlg.m_strUser = L"admin";
        dlg.m_strPwd = L"402613";
        dlg.show();
        QTest::mouseClick(dlg.findChild<CXPButton*>("btn1062_open"), Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<CXPButton*>("btn1_upgrade"), Qt::LeftButton);
        const QString uploading = QString::fromStdWString(LoadStrId(170));
        // Waits for the status line to begin with text 170 followed by "2"; on timeout the
        // screenshot is still taken.
        if (!WaitUntil([&] { return dlg.StatusLine()->text().startsWith(uploading + "2"); }, 20000))
            std::fprintf(stderr, "screenshots: no upload status shown\n");
        Save(dlg, dir, QString("manual-upgrade-%1.png").arg(names[i]));
        // Closes the dialog before the next language creates a new one.
        dlg.reject();
    }
    for (const RecordedBox& b : boxes.m_boxes)
        std::fprintf(stderr, "box: %s\n", qPrintable(b.text));
    web.Stop();
    catalogue.Stop();
    std::remove(file);
    if (!bPrivate) std::fprintf(stderr, "screenshots: ran in the caller's network namespace\n");
    // The absolute output folder is the only thing printed on stdout.
    std::printf("%s\n", qPrintable(QDir(dir).absolutePath()));
    return 0;
}
