// What the application layer asks of a front end, and nothing more: carrying work onto
// the UI thread, and the prompts (boxes, the login, file choices, opening a web address).
// Each front end implements them once (Qt, Win32, the command line); tests implement
// them with fakes that read the boxes and answer them.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Runs work on the UI thread (the thread that owns the presenter and the views).
class IDispatcher {
public:
    virtual ~IDispatcher() = default;
    // Any thread; fn runs later on the UI thread, in the order of the posts. Work posted
    // after the front end began to close is dropped.
    virtual void Post(std::function<void()> fn) = 0;
};

enum class BoxKind { Information, Warning, Question };

// One file type a file dialog offers: its text ("Text files (*.txt)") and pattern ("*.txt").
struct FileType {
    std::wstring strText;
    std::wstring strPattern;
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // One message box, caption string 117, no owner window. True when OK was pressed
    // (information and warning boxes have only OK).
    virtual bool Box(BoxKind kind, const std::wstring& text) = 0;
    // The login dialog, its fields filled with strUser and strPwd (empty: the focus goes
    // to the first empty field). True with the typed account on OK.
    virtual bool Login(std::wstring& strUser, std::wstring& strPwd) = 0;
    // The save dialog proposing strProposed, asking before it overwrites; nType receives
    // the index of the type chosen. False when cancelled.
    virtual bool SaveFile(const std::wstring& strProposed, const std::vector<FileType>& types,
                          std::wstring& strPath, int& nType) = 0;
    // The open dialog; false when cancelled.
    virtual bool OpenFile(const std::vector<FileType>& types, std::wstring& strPath) = 0;
    // Hands a web address to the system ("open", maximised); false when that failed.
    virtual bool OpenUrl(const std::wstring& strUrl) = 0;
};
