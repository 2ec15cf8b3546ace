// zarvon.exe: the common controls, the sockets library, the user's UI language for this
// thread, and the main window's message loop.
#include "win/win_api.h"
#include <commctrl.h>
#include <winsock2.h>

#include "i18n/string_table.h"
#include "win/main_dlg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES |
                                              ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                              ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 0), &wsa);  // a failure shows up later as failed searches
    // The user's UI language, for the program's texts and the platform's own.
    const int nLanguage = ChooseStartupLanguage();
    ::SetThreadUILanguage(LANGID(LanguageIdOfIndex(nLanguage)));

    int rc = 0;
    {
        CWinMainDlg dlg(nullptr, nullptr);
        if (!dlg.Create(true)) return 1;
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (dlg.PreTranslate(msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        rc = int(msg.wParam);
    }
    ::WSACleanup();
    return rc;
}
