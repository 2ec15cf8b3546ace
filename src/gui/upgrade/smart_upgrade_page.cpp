#include "gui/upgrade/smart_upgrade_page.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/dlg_upgrade_tables.h"
#include "base/app_messages.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "diag/trace.h"
#include "gui/app/dialog_units.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/page_font.h"
#include "gui/services/message_box.h"
#include "gui/services/ui_string.h"
#include "gui/upgrade/job_text.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"

namespace {

const QColor kBlue(0, 0, 255);

template <class W>
W* Place(QWidget* parent, const CDialogUnits& units, int nId) {
    return PlaceControl<W>(parent, units, *FindControl(kSmartUpgradeTemplate.controls, nId));
}

void PaintBlue(QWidget* w, QPalette::ColorRole role) {
    QPalette pal = w->palette();
    pal.setColor(role, kBlue);
    w->setPalette(pal);
}

}  // namespace

const QEvent::Type CDlgSmartUpgd::kCloseEvent =
    static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_SMART_UPGD_CLOSE));

CDlgSmartUpgd::CDlgSmartUpgd(QWidget* parent, std::string catalogueHost)
    : CCameraPage(parent), m_job(UpgradeJobKind::Log, std::move(catalogueHost)), m_uiCall(this) {
    CreateControls();
    m_edtAccount->setText(QString::fromStdWString(CSmartAccountModel::Defaults().strUser));
    m_edtPassword->setText(QString::fromStdWString(CSmartAccountModel::Defaults().strPwd));
    SetCaptions();
    m_btnUpgrade->setEnabled(false);
}

CDlgSmartUpgd::~CDlgSmartUpgd() {
    if (m_bBusy) StopUpgrade();
}

void CDlgSmartUpgd::CreateControls() {
    setFont(TabPageFont());
    const CDialogUnits units(font());
    setMinimumSize(units.Size(kSmartUpgradeTemplate.cx, kSmartUpgradeTemplate.cy));
    m_lblIntro = Place<QLabel>(this, units, 1065);
    m_lblHint = Place<QLabel>(this, units, 1066);
    for (QLabel* l : {m_lblIntro, m_lblHint}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    PaintBlue(m_lblHint, QPalette::WindowText);
    Place<QGroupBox>(this, units, 0);
    m_grpLog = Place<QGroupBox>(this, units, 1072);
    m_lblAccount = Place<QLabel>(this, units, 1070);
    m_edtAccount = Place<QLineEdit>(this, units, 1067);
    m_lblPassword = Place<QLabel>(this, units, 1071);
    m_edtPassword = Place<QLineEdit>(this, units, 1068);  // plain text, not masked
    m_btnUpgrade = Place<CXPButton>(this, units, 1069);
    m_lstLog = Place<QListWidget>(this, units, 1073);
    m_lstLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_lstLog->setSortingEnabled(false);
    // Long lines wrap instead of hiding the seconds counter at their end behind a
    // horizontal scroll bar.
    m_lstLog->setWordWrap(true);
    m_lstLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lstLog->setResizeMode(QListView::Adjust);
    PaintBlue(m_lstLog, QPalette::Text);
    connect(m_btnUpgrade, &QPushButton::clicked, this, &CDlgSmartUpgd::OnUpgradeFirmware);
    // Typed by the user: the fields hold the user's own texts from now on.
    for (QLineEdit* e : {m_edtAccount, m_edtPassword})
        connect(e, &QLineEdit::textEdited, this, [this] { m_account.UserEdited(); });
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void CDlgSmartUpgd::SetCaptions() {
    m_lblIntro->setText(QStringLiteral("     ") + Str(178));
    m_lblHint->setText(QStringLiteral("     ") + Str(179));
    m_lblAccount->setText(Str(180));
    m_lblPassword->setText(Str(181));
    m_btnUpgrade->setText(Str(182));
    m_grpLog->setTitle(Str(183));
}

void CDlgSmartUpgd::ShowCamera(const CameraEntry* pEntry) {
    m_bHaveEntry = pEntry != nullptr;
    m_entry = pEntry ? *pEntry : CameraEntry{};
    if (!m_bBusy) m_btnUpgrade->setEnabled(m_bHaveEntry);
    if (!m_bBusy) ShowRememberedAccount();
}

void CDlgSmartUpgd::ShowRememberedAccount() {
    m_account.SetMemory(m_context.pCredentials);
    const LoginFields shown{m_edtAccount->text().toStdWString(), m_edtPassword->text().toStdWString()};
    if (auto f = m_account.CameraShown(m_bHaveEntry ? &m_entry : nullptr, shown)) {
        m_edtAccount->setText(QString::fromStdWString(f->strUser));
        m_edtPassword->setText(QString::fromStdWString(f->strPwd));
    }
}

const CameraEntry* CDlgSmartUpgd::ShownCamera() const { return m_bHaveEntry ? &m_entry : nullptr; }

void CDlgSmartUpgd::OnUpgradeFirmware() {
    if (m_bBusy) return;  // a job runs: the button is disabled, a stray click does nothing
    m_lstLog->clear();
    const std::wstring account = m_edtAccount->text().trimmed().toStdWString();
    const std::wstring password = m_edtPassword->text().trimmed().toStdWString();
    m_job.SetDirectory(m_context.pCameras);
    m_job.SetCredentialMemory(m_context.pCredentials);
    m_job.SetListener(this);
    m_uiCall.Reset();
    const JobStart r = m_job.Start(m_entry, CUpgradeJob::OnlineTask(m_entry), account, password);
    if (r != JobStart::Started) {
        // Nothing runs: the page stays ready and the log says why.
        AddLogLine(upg::LogTimeStamp() + m_job.StartFailureText(r), UPG_STATUS_START,
                   LogLineAction::Add);
        return;
    }
    m_bBusy = 1;
    // The focus leaves the button before it greys, for the log rather than whatever
    // control comes next.
    if (m_btnUpgrade->hasFocus()) m_lstLog->setFocus();
    m_btnUpgrade->setEnabled(false);
}

void CDlgSmartUpgd::StopUpgrade() {
    // Ends every wait of the two threads on this thread first: a join while the timer
    // waits for a log update, or the worker for the question, would never return.
    m_uiCall.Cancel();
    m_job.Stop();
    m_bBusy = 0;
}

// Timer thread.
void CDlgSmartUpgd::OnUpgradeTick(const UpgradeTick& tick) {
    const std::wstring line = tick.strStamp + tick.strText;
    const int32_t s = tick.nStatus;
    const LogLineAction action = tick.line;
    m_uiCall.Call(
        [this, line, s, action] {
            AddLogLine(line, s, action);
            return 0;
        },
        0);
    if (tick.bFinal) QCoreApplication::postEvent(this, new QEvent(kCloseEvent));
}

void CDlgSmartUpgd::AddLogLine(const std::wstring& line, int32_t s, LogLineAction action) {
    if (action == LogLineAction::Keep) return;
    auto* item = new QListWidgetItem(QString::fromStdWString(line));
    item->setData(Qt::UserRole, s);
    const int n = m_lstLog->count();
    if (action == LogLineAction::Replace && n > 0) {
        delete m_lstLog->takeItem(n - 1);
        m_lstLog->insertItem(n - 1, item);
    } else {
        m_lstLog->insertItem(n, item);
    }
    m_lstLog->scrollToBottom();
}

// Worker thread. Cancelled (the page is going away): the job stops.
bool CDlgSmartUpgd::OnSameVersion() {
    return m_uiCall.Call([] { return QuestionBox(LoadStrId(190)) ? 1 : 0; }, 0) != 0;
}

void CDlgSmartUpgd::CancelJob() {
    if (!m_bBusy) return;
    OnHandleCloseSmartUpgd();
    AddLogLine(upg::LogTimeStamp() + LoadStrId(189), UPG_STATUS_CANCELLED, LogLineAction::Add);
}

void CDlgSmartUpgd::OnHandleCloseSmartUpgd() {
    TraceOut("\r\n---OnHandleCloseSmartUpgd---");
    StopUpgrade();
    if (!QString::fromLatin1(zv::FieldText(m_entry.params.szIP).c_str()).trimmed().isEmpty())
        m_btnUpgrade->setEnabled(true);
}

bool CDlgSmartUpgd::event(QEvent* e) {
    if (e->type() == kCloseEvent) {
        OnHandleCloseSmartUpgd();
        return true;
    }
    return CCameraPage::event(e);
}

bool CDlgSmartUpgd::eventFilter(QObject* watched, QEvent* e) {
    // Enter and Escape aimed at the window or one of its controls are dropped before any
    // control sees them: they would press a default button or close the window.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) return true;
    }
    return CCameraPage::eventFilter(watched, e);
}
