/*
 * Builds the login prompt from its control table and ties it to the login rules: LoginOpening
 * decides what the fields show, LoginFirstEmpty where the focus starts, and LoginAccept whether OK
 * may close the dialog with trimmed values. The constructor runs CreateControls before
 * OnInitDialog, which calls Prefill with empty strings; a caller may call Prefill again before
 * exec().
 */
#include "gui/pages/login_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "app/dlg_page_tables.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/page_controls.h"
#include "gui/services/message_box.h"
#include "i18n/string_table.h"

QFont SmallDialogFont() {
    QFont font = DialogFont();
    // The dialog font with the point size the login template gives.
    font.setPointSize(kLoginDlgTemplate.nFontPt);
    return font;
}

CDlgLogin::CDlgLogin()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_units(SmallDialogFont()) {
    setObjectName("dlg131_login");
    setFont(SmallDialogFont());
    // Size comes from the template's dialog units, measured in the small font, and cannot be
    // changed by the user.
    setFixedSize(m_units.Size(kLoginDlgTemplate.cx, kLoginDlgTemplate.cy));
    setModal(true);
    CreateControls();
    OnInitDialog();
}

void CDlgLogin::CreateControls() {
    CreateTableControls(this, m_units, kLoginDlgTemplate);
    m_btnOK = static_cast<CXPButton*>(TableControl(this, kLoginDlgTemplate, kIdLoginOk));
    m_btnCancel = static_cast<CXPButton*>(TableControl(this, kLoginDlgTemplate, kIdLoginCancel));
    m_edtUser = static_cast<QLineEdit*>(TableControl(this, kLoginDlgTemplate, kIdLoginAccount));
    m_edtPwd = static_cast<QLineEdit*>(TableControl(this, kLoginDlgTemplate, kIdLoginPassword));
    m_edtUser->installEventFilter(this);
    m_edtPwd->installEventFilter(this);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgLogin::OnInitDialog() {
    setWindowTitle(QString::fromStdWString(LoadStrId(kLoginDlgTemplate.nCaption)));
    SetTableCaptions(this, kLoginDlgTemplate);
    // Empty strings leave it to LoginOpening to fill in the defaults.
    Prefill({}, {});
}

void CDlgLogin::Prefill(const std::wstring& strUser, const std::wstring& strPwd) {
    const LoginFields f = LoginOpening(strUser, strPwd);
    m_edtUser->setText(QString::fromStdWString(f.strUser));
    m_edtPwd->setText(QString::fromStdWString(f.strPwd));
    FocusFirstEmpty();
}

void CDlgLogin::FocusFirstEmpty() {
    // Given before the window shows, the focus is where the window starts.
    const LoginFields f{m_edtUser->text().toStdWString(), m_edtPwd->text().toStdWString()};
    switch (LoginFirstEmpty(f)) {
        case LoginFocus::Account:
            return m_edtUser->setFocus();
        case LoginFocus::Password:
            return m_edtPwd->setFocus();
        case LoginFocus::Ok:
            return m_btnOK->setFocus();
    }
}

bool CDlgLogin::eventFilter(QObject* watched, QEvent* e) {
    // Enter in an empty field goes on to the next one instead of accepting: an empty
    // password is sent only from the OK button.
    if (e->type() == QEvent::KeyPress && (watched == m_edtUser || watched == m_edtPwd)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        auto* edt = static_cast<QLineEdit*>(watched);
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) &&
            TrimWide(edt->text().toStdWString()).empty()) {
            if (edt == m_edtUser)
                m_edtPwd->setFocus(Qt::TabFocusReason);
            else
                m_btnOK->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CDlgLogin::OnOK() {
    LoginFields out;
    std::wstring strWhy;
    // On refusal strWhy holds the reason; the box shows it and the dialog stays open with the
    // fields as typed.
    if (!LoginAccept({m_edtUser->text().toStdWString(), m_edtPwd->text().toStdWString()}, out,
                     strWhy)) {
        WarningBox(strWhy);
        return;
    }
    m_strUser = std::move(out.strUser);
    m_strPwd = std::move(out.strPwd);
    // done(IDOK) makes exec() return 1; reject below ends with 2.
    done(IDOK);
}

void CDlgLogin::reject() { done(IDCANCEL); }
