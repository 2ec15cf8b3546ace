// The main window (template 102) over the main presenter: the adapter panel, the camera
// list (a virtual list view with the flag tint), the tab control with the three pages,
// the command buttons, the language box and the status line. Every decision is the
// presenter's; this class draws and forwards.
#pragma once
#include "win/win_api.h"
#include <memory>
#include <vector>

#include "app/main_presenter.h"
#include "win/camera_pages_win.h"
#include "win/general_page.h"
#include "win/name_font.h"
#include "win/others_page.h"
#include "win/smart_upgrade_page.h"
#include "win/win_dialog.h"
#include "win/win_dispatcher.h"
#include "win/win_prompts.h"

class CWinMainDlg : public CWinDialog, public IMainView {
public:
    static constexpr UINT IDM_ABOUTBOX = 0x10;
    static constexpr int kIdStatusLine = 1099;
    // The list's highlight settled: the presenter hears the row once per change.
    static constexpr UINT WM_ROW_SETTLED = WM_APP + 0x11;
    // The list's row count and the count label follow the presenter once per turn of the
    // message loop, not once per camera: a burst of replies is one change and one redraw.
    static constexpr UINT WM_VIEW_FLUSH = WM_APP + 0x12;
    static constexpr uint64_t kCountEveryMs = 100;
    static constexpr UINT_PTR kTickTimer = 1;  // the presenter's ticks, while it wants them
    static constexpr UINT_PTR kFlushTimer = 2;
    static constexpr COLORREF kFlagTint = RGB(255, 236, 190);
    static constexpr COLORREF kFlagText = RGB(168, 0, 0);

    // pPrompts: null for the platform's boxes and dialogs; pSource: null for this PC's
    // adapters.
    CWinMainDlg(IPrompts* pPrompts, IAdapterSource* pSource, std::string catalogueHost = {});
    ~CWinMainDlg() override;

    // The window, shown, with the presenter opened on it.
    HWND Create(bool bQuitOnDestroy);
    // The message loop's part: Enter and Escape aimed at the window or its controls are
    // dropped; the dialog keys work. True when msg was used.
    bool PreTranslate(MSG& msg);

    CMainPresenter& Presenter() { return *m_presenter; }
    CWinGeneralPage& General() { return m_general; }
    CWinOthersPage& Others() { return m_others; }
    CWinSmartPage& Smart() { return m_smart; }
    HWND List() const { return Item(1017); }
    HWND Tab() const { return Item(1022); }
    HFONT NameFont() const { return m_nameFont.Font(); }
    // The page shown by the tab control (0 General, 1 Others, 2 Smart Upgrade).
    int ShownPage() const;

    // IMainView
    void SetCaptions(const std::wstring& strTitle) override;
    void ShowAdapters(const std::vector<std::wstring>& vecNames, int nSel) override;
    void ShowAddresses(const std::array<std::wstring, 5>& texts) override;
    void ShowCount(const std::wstring& strText, bool bExportEnabled) override;
    void EnableCameraCommands(bool bEnable) override;
    void ChangeRows(const std::vector<RowChange>& vecChanges, bool bReload, int nHighlight) override;
    void Highlight(int nRow, bool bScroll) override;
    void ShowFlags(const std::vector<CameraFlags>& vecFlags) override;
    void ShowStatus(const std::wstring& strText, bool bWarning) override;
    void RunTicks(bool bRun) override;

    // The manual upgrade for a camera: the login, then the dialog (tests replace it).
    std::function<void(const CameraEntry&)> m_onManualUpgrade;

protected:
    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInit();
    void CreatePages();
    void GrowForPages();
    void PlaceControls(int dx, int dy);
    void PlacePages();
    void InitList();
    void InitLanguages();
    void AppendSystemMenuItem();
    void ShowPage(int nPage);
    void OnCommand(int nId, int nCode);
    LRESULT OnNotify(const NMHDR& hdr, LPARAM lParam);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& cd);
    void OnGetDispInfo(NMLVDISPINFOW& di);
    void OnRowSettled();
    void RequestFlush();
    bool CountDue();
    // bNow: at once, else the count waits while a burst is still queued.
    void FlushView(bool bNow = false);
    void SetListCount(int nRows);
    void WarmUpList();
    void OnLanguage();
    void OnClose();
    void OnDestroy();
    void ManualUpgrade(const CameraEntry& entry);
    bool Flagged(int nRow) const;

    CNameFont m_nameFont;
    CWinPrompts m_winPrompts;
    IPrompts& m_prompts;
    IAdapterSource* m_pSource;
    CWinDispatcher m_dispatcher;
    CWinGeneralPage m_general;
    CWinOthersPage m_others;
    CWinSmartPage m_smart;
    CWinCameraPages m_pages{m_general, m_others, m_smart};
    std::unique_ptr<CMainPresenter> m_presenter;
    std::unique_ptr<CCameraListDirectory> m_pDirectory;
    std::vector<CameraFlags> m_vecFlags;
    int m_nRows = 0;
    bool m_bWarmUp = false;  // the list draws a stand-in row while the window opens
    int m_dx = 0, m_dy = 0;  // dialog units the camera panel grew by
    bool m_bSyncing = false;
    bool m_bRowPending = false;
    bool m_bFlushPending = false;
    bool m_bRowsDirty = false;
    int m_nFlushHighlight = -1;
    int m_nShownRow = -1;     // the row the control highlights, as far as we set or read it
    uint64_t m_nCountMs = 0;  // when the list's count last followed
    std::wstring m_strCount;  // the count label's text while m_bCountDirty
    bool m_bExportEnabled = false;
    bool m_bCountDirty = false;
    std::wstring m_strStatus;
    bool m_bWarning = false;
    bool m_bQuitOnDestroy = false;
    bool m_bDestroyed = false;
};
