/*
 * Carries out IPrompts with the program's message boxes, its login dialog, its file dialogs and
 * the URL opener. File types are joined into one ";;"-separated filter string, and the filter the
 * user chose is mapped back to its position in the list of types.
 */
#include "gui/app/qt_prompts.h"

#include <QStringList>

#include "gui/pages/login_dialog.h"
#include "gui/services/file_dialog.h"
#include "gui/services/message_box.h"
#include "gui/services/url_opener.h"

namespace {

// One filter entry per type, in order, so an entry's position is that type's index.
QString FilterOf(const std::vector<FileType>& types) {
    QStringList filters;
    for (const FileType& t : types) filters << QString::fromStdWString(t.strText);
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

bool CQtPrompts::Box(BoxKind kind, const std::wstring& text) {
    switch (kind) {
        case BoxKind::Question:
            // Only a question returns the user's answer. Warning and information boxes return
            // true.
            return QuestionBox(text);
        case BoxKind::Warning:
            WarningBox(text);
            return true;
        case BoxKind::Information:
        default:
            InfoBox(text);
            return true;
    }
}

bool CQtPrompts::Login(std::wstring& strUser, std::wstring& strPwd) {
    CDlgLogin dlg;
    // Prefills only when at least one value is non-empty. An empty pair leaves the dialog's own
    // fields as they are.
    if (!strUser.empty() || !strPwd.empty()) dlg.Prefill(strUser, strPwd);
    if (dlg.exec() != CDlgLogin::IDOK) return false;
    strUser = dlg.m_strUser;
    strPwd = dlg.m_strPwd;
    return true;
}

bool CQtPrompts::SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                          std::wstring& strPath, int& nType) {
    const QString filter = FilterOf(types);
    QString chosen;
    const QString path = FileDialogs().GetSaveFileName(
        m_pOwner, QString::fromStdWString(strProposed), filter, &chosen);
    // An empty path means the user cancelled, and both outputs stay untouched.
    if (path.isEmpty()) return false;
    strPath = path.toStdWString();
    // The chosen filter's position in the split string gives the type. If it matches no entry, the
    // result is -1. If two types share a text, the first one's index is used.
    nType = int(filter.split(QStringLiteral(";;")).indexOf(chosen));
    return true;
}

bool CQtPrompts::OpenFile(const std::vector<FileType>& types, std::wstring& strPath) {
    const QString path = FileDialogs().GetOpenFileName(m_pOwner, FilterOf(types));
    if (path.isEmpty()) return false;
    strPath = path.toStdWString();
    return true;
}

bool CQtPrompts::OpenUrl(const std::wstring& strUrl) {
    return UrlOpener().OpenUrl(QString::fromStdWString(strUrl));
}
