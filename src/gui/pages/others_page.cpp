#include "gui/pages/others_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/dlg_page_tables.h"
#include "gui/app/dialog_units.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/login_dialog.h"
#include "gui/pages/page_controls.h"
#include "gui/pages/page_font.h"
#include "gui/upgrade/job_text.h"
#include "gui/upgrade/manual_upgrade_dialog.h"

namespace {

// The labels and fields of the three facts, in the page's order.
constexpr int kLabels[3] = {1050, 1051, 1052};
constexpr int kFields[3] = {kIdOthVersion, kIdOthMac, kIdOthDdns};

}  // namespace

CDlgOtherInfo::CDlgOtherInfo(QWidget* parent) : CCameraPage(parent) {
    CreateControls();
    SetCaptions();
}

void CDlgOtherInfo::CreateControls() {
    setFont(TabPageFont());
    const CDialogUnits units(font());
    setMinimumSize(units.Size(kOthersPageTemplate.cx, kOthersPageTemplate.cy));
    CreateTableControls(this, units, kOthersPageTemplate);
    for (int i = 0; i < 3; ++i) {
        m_lbl[i] = static_cast<QLabel*>(TableControl(this, kOthersPageTemplate, kLabels[i]));
        m_edt[i] = static_cast<QLineEdit*>(TableControl(this, kOthersPageTemplate, kFields[i]));
    }
    m_btnUpgrade =
        static_cast<CXPButton*>(TableControl(this, kOthersPageTemplate, kIdOthManualUpgrade));
    connect(m_btnUpgrade, &QPushButton::clicked, this, &CDlgOtherInfo::OnManualUpgrade);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void CDlgOtherInfo::SetCaptions() { SetTableCaptions(this, kOthersPageTemplate); }

void CDlgOtherInfo::SetValues(const OthersValues& v) {
    // Labels first, then the fields, then the button: the template's order.
    for (QLabel* l : m_lbl) l->setEnabled(v.bEnabled);
    for (QLineEdit* e : m_edt) e->setEnabled(v.bEnabled);
    m_btnUpgrade->setEnabled(v.bEnabled);
    const std::wstring* texts[3] = {&v.strVersion, &v.strMac, &v.strDdnsPwd};
    for (int i = 0; i < 3; ++i) m_edt[i]->setText(QString::fromStdWString(*texts[i]));
}

void CDlgOtherInfo::OnManualUpgrade() {
    const CameraEntry* pShown = m_model.Shown();
    if (!pShown) return;
    const CameraEntry entry = *pShown;  // the page may follow the camera meanwhile
    CDlgLogin login;
    std::wstring strUser, strPwd;
    if (m_context.pCredentials &&
        m_context.pCredentials->Recall(upgui::MacText(entry.params), strUser, strPwd))
        login.Prefill(strUser, strPwd);
    if (login.exec() != CDlgLogin::IDOK) return;
    CManualUpgd dlg;
    dlg.m_context = m_context;
    dlg.m_entry = entry;
    dlg.m_strUser = login.m_strUser;
    dlg.m_strPwd = login.m_strPwd;
    dlg.exec();
}

bool CDlgOtherInfo::eventFilter(QObject* watched, QEvent* e) {
    // Enter and Escape aimed at the window or one of its controls are dropped before any
    // control sees them: they would press a default button or close the window.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) return true;
    }
    return CCameraPage::eventFilter(watched, e);
}
