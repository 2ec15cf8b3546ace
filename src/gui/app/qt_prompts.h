// IPrompts over the window's services: the program's message boxes, the login dialog,
// the file dialogs and the desktop's URL opener (each replaceable by a test).
#pragma once
#include "app/ports.h"

class QWidget;

class CQtPrompts : public IPrompts {
public:
    explicit CQtPrompts(QWidget* pOwner) : m_pOwner(pOwner) {}
    bool Box(BoxKind kind, const std::wstring& text) override;
    bool Login(std::wstring& strUser, std::wstring& strPwd) override;
    bool SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                  std::wstring& strPath, int& nType) override;
    bool OpenFile(const std::vector<FileType>& types, std::wstring& strPath) override;
    bool OpenUrl(const std::wstring& strUrl) override;

private:
    QWidget* m_pOwner;  // the file dialogs' owner
};
