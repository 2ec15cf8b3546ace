/*
 * Prompts for the application through the Windows platform: message boxes, the login dialog, the
 * common open and save dialogs and the shell's open. SaveFile and OpenFile share FileDialog, which
 * builds its filter with FileFilter and maps the dialog's one-based type index to a zero-based
 * one.
 */
#include "win/win_api.h"
#include "win/win_prompts.h"

#include <commdlg.h>

#include "base/shell_open_win.h"
#include "i18n/string_table.h"
#include "win/login_dialog.h"

// Each text and each pattern is followed by a null, and one more null ends the list, so {"Text",
// "*.txt"} gives "Text\0*.txt\0\0"; the embedded nulls stay in the wstring, so c_str() passes the
// whole list.
std::wstring FileFilter(const std::vector<FileType>& types) {
    std::wstring s;
    for (const FileType& t : types) {
        s += t.strText;
        s.push_back(L'\0');
        s += t.strPattern;
        s.push_back(L'\0');
    }
    s.push_back(L'\0');
    return s;
}

// Only Question offers Cancel, so only it can give false through the user's choice; MB_TASKMODAL
// with no owner disables the thread's top-level windows while the box is up.
bool CWinPrompts::Box(BoxKind kind, const std::wstring& text) {
    const std::wstring caption = LoadStrId(117);
    UINT type = MB_OK | MB_ICONINFORMATION;
    if (kind == BoxKind::Warning) type = MB_OK | MB_ICONWARNING;
    if (kind == BoxKind::Question) type = MB_OKCANCEL | MB_ICONQUESTION;
    return ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), type | MB_TASKMODAL) == IDOK;
}

bool CWinPrompts::Login(std::wstring& strUser, std::wstring& strPwd) {
    // Whatever the login dialog wants to complain about is shown as a warning box.
    CWinLoginDlg dlg([this](const std::wstring& why) { Box(BoxKind::Warning, why); });
    return dlg.Run(m_hOwner, strUser, strPwd);
}

// Runs the common open or save dialog over types, starting from strProposed; the path
// chosen and the index of its type, or false when cancelled.
bool CWinPrompts::FileDialog(bool bSave, const std::wstring& strProposed,
                             const std::vector<FileType>& types, std::wstring& strPath,
                             int& nType) {
    const std::wstring filter = FileFilter(types);
    // The proposed name is cut to MAX_PATH - 1 characters, and the chosen path cannot be longer
    // either.
    wchar_t szFile[MAX_PATH] = {};
    lstrcpynW(szFile, strProposed.c_str(), MAX_PATH);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hOwner;
    ofn.lpstrFilter = filter.c_str();
    // The dialog counts filter types from 1; choosing the second type gives 2 here and nType 1
    // below.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = MAX_PATH;
    // Save asks before overwriting an existing file; open accepts only a file that exists.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER |
                (bSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(bSave ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn))) return false;
    strPath = szFile;
    nType = int(ofn.nFilterIndex) - 1;
    return true;
}

bool CWinPrompts::SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                           std::wstring& strPath, int& nType) {
    return FileDialog(true, strProposed, types, strPath, nType);
}

bool CWinPrompts::OpenFile(const std::vector<FileType>& types, std::wstring& strPath) {
    int nType = 0;
    // Open has nothing to propose, and the chosen type is not passed on.
    return FileDialog(false, L"", types, strPath, nType);
}

bool CWinPrompts::OpenUrl(const std::wstring& strUrl) { return zv::ShellOpen(strUrl); }
