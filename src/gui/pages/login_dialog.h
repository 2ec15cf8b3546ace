// CDlgLogin: the small modal prompt for a camera's account and password before Apply,
// One Key Set or a manual upgrade; a Qt view over the login rules (app/login_model.h).
// The account field shows "admin" at every opening, or the account the camera accepted
// earlier in the run (Prefill); the focus starts on the first empty field, and Enter in an
// empty field moves on to the next instead of accepting, so an empty password is never
// sent by accident. exec() returns 1 (OK) or 2 (Cancel, Escape, the
// close box); after OK the caller reads m_strUser and m_strPwd, both trimmed. An account
// or password too long for the camera's fields is refused with a box; the dialog stays.
#pragma once
#include <QDialog>
#include <string>

#include "app/login_model.h"
#include "gui/app/dialog_units.h"

class QLineEdit;
class CXPButton;

class CDlgLogin : public QDialog {
    Q_OBJECT
public:
    CDlgLogin();

    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;

    void reject() override;  // Escape and the close box end with IDCANCEL
    // Shows this account and password instead of "admin" and an empty password.
    void Prefill(const std::wstring& strUser, const std::wstring& strPwd);

    std::wstring m_strUser;
    std::wstring m_strPwd;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void OnInitDialog();
    void FocusFirstEmpty();
    void OnOK();

    CDialogUnits m_units;
    CXPButton* m_btnOK = nullptr;
    CXPButton* m_btnCancel = nullptr;
    QLineEdit* m_edtUser = nullptr;
    QLineEdit* m_edtPwd = nullptr;
};

// The font of the 8-point dialog templates (the login dialog, the tab pages).
QFont SmallDialogFont();
