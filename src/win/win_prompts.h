// IPrompts over the platform: message boxes (caption string 117, no owner window), the
// login dialog, the open and save dialogs, and the shell's "open" for a web address.
#pragma once

#include "win/win_api.h"
#include "app/ports.h"

class CWinPrompts : public IPrompts {
public:
    // hOwner: the window the file dialogs and the login belong to (message boxes have none).
    void SetOwner(HWND hOwner) { m_hOwner = hOwner; }

    bool Box(BoxKind kind, const std::wstring& text) override;
    bool Login(std::wstring& strUser, std::wstring& strPwd) override;
    bool SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                  std::wstring& strPath, int& nType) override;
    bool OpenFile(const std::vector<FileType>& types, std::wstring& strPath) override;
    bool OpenUrl(const std::wstring& strUrl) override;

private:
    bool FileDialog(bool bSave, const std::wstring& strProposed,
                    const std::vector<FileType>& types, std::wstring& strPath, int& nType);

    HWND m_hOwner = nullptr;
};

// The filter string of a file dialog: text and pattern pairs, each ended by a null.
std::wstring FileFilter(const std::vector<FileType>& types);
