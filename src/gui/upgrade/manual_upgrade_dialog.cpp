#include "gui/upgrade/manual_upgrade_dialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <algorithm>

#include "app/dlg_upgrade_tables.h"
#include "app/upgrade_close.h"
#include "base/app_messages.h"
#include "gui/app/dialog_units.h"
#include "gui/app/qt_prompts.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/login_dialog.h"
#include "gui/services/file_dialog.h"
#include "gui/services/message_box.h"
#include "gui/services/ui_string.h"
#include "i18n/string_table.h"

const char kFirmwareFilter[] = "Firmware(*.bin)|*.bin|";

namespace {

template <class W>
W* Place(QWidget* parent, const CDialogUnits& units, int nId) {
    const DlgControl& c = *FindControl(kManualUpgradeTemplate.controls, nId);
    W* w = PlaceControl<W>(parent, units, c);
    if constexpr (requires { w->setText(QString()); })
        if (c.nCaption) w->setText(Str(c.nCaption));
    return w;
}

// "Desc(*.x)|*.x|..." as Qt's filter "Desc(*.x);;...": Qt reads the patterns from the
// description's parentheses.
QString QtFilter(const char* szFilter) {
    const QStringList parts = QString::fromLatin1(szFilter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) out << parts[i];
    return out.join(QStringLiteral(";;"));
}

}  // namespace

const QEvent::Type CManualUpgd::kCloseEvent =
    static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_MANUAL_UPGD_CLOSE));

CManualUpgd::CManualUpgd(QWidget* parent) : QDialog(parent), m_uiCall(this) {
    setObjectName("dlg133_manual");
    CreateControls();
    setWindowTitle(Str(kManualUpgradeTemplate.nCaption));
    m_lblStatus->clear();
}

CManualUpgd::~CManualUpgd() { Shutdown(); }

void CManualUpgd::CreateControls() {
    setFont(SmallDialogFont());  // template 133's 8 points
    const CDialogUnits units(font());
    setFixedSize(units.Size(kManualUpgradeTemplate.cx, kManualUpgradeTemplate.cy));
    m_radWeb = Place<QRadioButton>(this, units, 1059);
    m_radSys = Place<QRadioButton>(this, units, 1060);
    auto* group = new QButtonGroup(this);
    group->addButton(m_radWeb, 0);
    group->addButton(m_radSys, 1);
    m_radWeb->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_nFirmwareKind = id; });
    Place<QLabel>(this, units, 1063);
    m_edtFile = Place<QLineEdit>(this, units, 1061);
    m_edtFile->setReadOnly(true);
    m_btnBrowse = Place<CXPButton>(this, units, 1062);
    m_btnOK = Place<CXPButton>(this, units, 1);
    m_btnCancel = Place<CXPButton>(this, units, 2);
    for (CXPButton* b : {m_btnBrowse, m_btnOK, m_btnCancel}) b->setAutoDefault(false);
    m_lblStatus = Place<QLabel>(this, units, 1064);
    QPalette pal = m_lblStatus->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_lblStatus->setPalette(pal);
    m_barUpload = Place<QProgressBar>(this, units, kIdUploadBar);
    m_barUpload->setRange(0, 1000);
    m_barUpload->setValue(0);
    m_barUpload->setFormat(QString());
    connect(m_btnBrowse, &QPushButton::clicked, this, &CManualUpgd::OnBrowse);
    connect(m_btnOK, &QPushButton::clicked, this, &CManualUpgd::OnUpgrade);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void CManualUpgd::OnBrowse() {
    const QString path = FileDialogs().GetOpenFileName(nullptr, QtFilter(kFirmwareFilter));
    if (!path.isEmpty()) m_edtFile->setText(path);
}

void CManualUpgd::OnUpgrade() {
    if (m_job.Running() || m_bShutDown) return;  // one job per dialog
    m_lblStatus->clear();
    const QString path = m_edtFile->text().trimmed();
    if (path.isEmpty()) {
        InfoBox(LoadStrId(168));
        return;
    }
    m_job.SetDirectory(m_context.pCameras);
    m_job.SetCredentialMemory(m_context.pCredentials);
    m_job.SetListener(this);
    // The path goes to the file calls as the platform's 8-bit path.
    const UpgradeTask task =
        CUpgradeJob::FileTask(m_nFirmwareKind == 1, path.toLocal8Bit().toStdString());
    const JobStart r = m_job.Start(m_entry, task, m_strUser, m_strPwd);
    if (r != JobStart::Started) {
        InfoBox(m_job.StartFailureText(r));  // nothing was sent; another file may do
        return;
    }
    // Greyed, the button would hand the focus on to Exit, where a stray key aborts.
    m_edtFile->setFocus();
    m_btnOK->setEnabled(false);
}

// Timer thread.
void CManualUpgd::OnUpgradeTick(const UpgradeTick& tick) {
    const long long nSent = tick.nSent, nTotal = tick.nTotal;
    if (!tick.bFinal) {
        SetStatusLine(tick.strText);
        m_uiCall.Call(
            [this, nSent, nTotal] {
                ShowUploadProgress(nSent, nTotal);
                return 0;
            },
            0);
        return;
    }
    SetStatusLine(std::wstring());
    // The result box blocks this thread only; a close of the dialog cancels the wait.
    const std::wstring text = tick.strText;
    const int shown = m_uiCall.Call(
        [this, text, nSent, nTotal] {
            ShowUploadProgress(nSent, nTotal);
            InfoBox(text);
            return 1;
        },
        0);
    if (shown) QCoreApplication::postEvent(this, new QEvent(kCloseEvent));
}

void CManualUpgd::SetStatusLine(const std::wstring& text) {
    m_uiCall.Call(
        [this, text] {
            m_lblStatus->setText(QString::fromStdWString(text));
            return 0;
        },
        0);
}

void CManualUpgd::ShowUploadProgress(long long nSent, long long nTotal) {
    if (nTotal <= 0) return;  // the status query runs, or the file did not open
    m_barUpload->setValue(int(std::min(nSent, nTotal) * 1000 / nTotal));
    m_barUpload->setFormat(Str(213).arg(nSent).arg(nTotal));
}

void CManualUpgd::Shutdown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    m_uiCall.Cancel();  // the timer may wait for this thread; let it go before the joins
    m_job.Stop();
}

void CManualUpgd::done(int r) {
    // Every way of closing ends the job here, while the window still exists.
    Shutdown();
    QDialog::done(r);
}

void CManualUpgd::reject() {
    CQtPrompts prompts(this);
    if (!AskStopUpgrade(prompts, m_job.Running() && !m_job.Finished(), m_job.OrderAccepted()))
        return;
    QDialog::reject();
}

bool CManualUpgd::event(QEvent* e) {
    if (e->type() == kCloseEvent) {
        accept();
        return true;
    }
    return QDialog::event(e);
}

bool CManualUpgd::eventFilter(QObject* watched, QEvent* e) {
    // Enter and Escape aimed at the window or one of its controls are dropped before any
    // control sees them: they would press a default button or close the window.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, e);
}
