// CZarvonDlg, the program's only top-level window: the PC's adapters and the cameras
// found on the chosen adapter's network on the left, three tab pages about the selected
// camera on the right. It owns the search engine, the search scheduler, the adapter list,
// the camera list and the pages.
//
// The scheduler and the engine's listener reach the window only through its message
// sink (zv::IMessageSink): each message becomes a Qt event posted to the window and is
// handled on the UI thread.
#pragma once
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "base/message.h"
#include "camlist/camera_list.h"
#include "camlist/credential_memory.h"
#include "camlist/onekey_plan.h"
#include "camlist/settings_verify.h"
#include "discovery/search_engine.h"
#include "discovery/search_scheduler.h"
#include "gui/app/dialog_units.h"
#include "app/sink_queue.h"
#include "netinfo/net_card_info.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class CCameraListModel;
class QTabWidget;
class CXPButton;
class CCameraPage;
class CDlgBasicInfo;
class CDlgOtherInfo;
class CDlgSmartUpgd;
class CDlgLogin;

// The main window's controls: id, kind, caption string, position in dialog units.
extern const DlgControl kMainDlgControls[24];
constexpr int kMainDlgWidthDu = 419;
constexpr int kMainDlgHeightDu = 274;
// The status line under the template's controls (two lines of text): what became of the
// last settings change, or why the selected camera is flagged. The window is this much
// taller than the template.
constexpr int kStatusRowDu = 20;

// The main window's layout with the camera panel grown by dx, dy dialog units: the tab
// control, its frame and the left list grow, the controls right of and below them move
// along; order and roles stay. Where the pages' 8-point font would not fit the template's
// tab control (its metrics differ from the template platform's), the window grows
// instead of the pages' text shrinking.
std::vector<DlgControl> MainDlgLayout(int dx, int dy);
// The growth (dx, dy) in units of `units` that lets a page of 255 x 230 units of the page
// font fit the tab control.
QSize MainDlgGrowth(const CDialogUnits& units);
// The system-menu command of the About box; commands 16-31 all open it.
constexpr int IDM_ABOUTBOX = 0x0010;

class CZarvonDlg : public QDialog, public zv::IMessageSink {
    Q_OBJECT
public:
    // pSource: where the adapters come from (null: this PC's adapters).
    explicit CZarvonDlg(QWidget* parent = nullptr, IAdapterSource* pSource = nullptr);
    ~CZarvonDlg() override;

    // zv::IMessageSink: any thread. False once the window is going away; the sender then
    // keeps (and frees) what it meant to hand over.
    bool PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) override;

    // For the upgrade pages (any thread): address and port of the listed camera whose MAC
    // text ("%02X:..") equals strMac exactly; 0 when none matches or the list is busy.
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort);

    // Ends the window: the search stops and the pages go before the dialog ends.
    void done(int r) override;
    // Close and the close box: while an upgrade runs, only after the user agreed to stop it.
    void reject() override;

    // System command nID (16-31 open the About box); true when it was handled here.
    bool OnSysCommand(int nID);
    // The window's system-menu items, offered as the background's context menu where the
    // window system has no system menu.
    std::unique_ptr<QMenu> MakeSystemMenu();

    // Handlers, public so that tests drive them as the toolkit would.
    void OnSelchangeNetCard();
    void OnSelchangeLanguage();
    // The highlighted row changed (click or key): it becomes the selected camera.
    void OnClickListCamera();
    void OnFind();
    // The commands on the selected camera and the list (main_commands.cpp).
    void OnApply();
    void OnOneKeySet();
    void OnExport();
    // Opens the web page of the camera in row nRow (the row double-clicked).
    void OnDblclkListCamera(int nRow);

    // The window's parts, for the pages and the tests.
    CCameraList& Cameras() { return m_cameras; }
    const std::vector<NetCardEntry>& NetCards() const { return m_vecNetCard; }
    COstrel& Finder() { return m_finder; }
    CUpdateThread& UpdateThread() { return m_updateThread; }
    CDlgBasicInfo* PageGeneral() const { return m_pageGeneral; }
    CDlgOtherInfo* PageOthers() const { return m_pageOthers; }
    CDlgSmartUpgd* PageSmart() const { return m_pageSmart; }
    QTableView* CameraListView() const { return m_listCamera; }
    const CDialogUnits& Units() const { return m_units; }
    // How far the window grew beyond the template, in dialog units.
    QSize GrowthDu() const { return m_growth; }
    // Whether a search (listener and scheduler) is running.
    bool IsSearching() const { return m_bSearching; }
    QLabel* StatusLine() const { return m_lblStatus; }
    // The accounts cameras accepted in this run (any thread).
    CCredentialMemory& Credentials() { return m_credentials; }
    // The watch over the last accepted settings change.
    const CSettingsVerifier& SettingsWatch() const { return m_verify; }

    // The event that makes the window handle its queued sink messages.
    static const QEvent::Type kDrainEvent;
    // Longest slice of queued messages handled before the event loop gets its turn.
    static constexpr int kDrainSliceMs = 5;
    // A prune with more row changes than this reloads the view in one go.
    static constexpr size_t kReloadChanges = 32;
    size_t PendingMessages() { return m_inbox.Size(); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void OnInitDialog();
    void AppendSystemMenuItem();
    void CreateControls();
    void RefreshNetCardPanel();
    void ShowNetCard(int i);
    // The adapter shown and searched; an empty record when there is none.
    NetCardEntry ShownNetCard() const;
    void ApplyCaptions();
    void CreatePages();
    void SetTabOrder();
    int StartSearch(const std::wstring& strIP);
    void StopSearch();
    void OnDestroy();
    // True when no upgrade runs, or the user agreed to stop the running one.
    bool ConfirmStopUpgrade();

    void OnDrain();
    void OnSinkMessage(uint32_t message, zv::WPARAM wParam, CameraEntry* pBlock);
    void OnSearchResult(zv::WPARAM wParam, CameraEntry* pBlock);
    void OnSearchPrune();
    void AddCamera(const CameraEntry& entry);
    void ApplyPruneToView(const std::vector<RowChange>& vecChanges);
    // Runs a change of the view's rows, then puts the highlight back on the selected
    // camera (or none) and the scroll position where it was.
    void ChangeView(const std::function<void()>& change);
    void SyncHighlight();
    void ShowCount(int n);
    // Whether the adapter shown has an IPv4 address to search from.
    bool NetCardHasIPv4() const;
    void ClearSelection();
    void ShowCameraOnPages(const CameraEntry* pEntry);
    void EnableCameraButtons(bool bEnable);
    void SetColumnWidths();
    // Sends the settings request; once the camera accepts it, the account is remembered
    // and the next search passes are watched for the camera showing the sent settings.
    void PostSettings(const CameraEntry& entry, const std::wstring& strUser,
                      const std::wstring& strPwd);
    // One Key Set's address: the rule's, or after the user agreed the next free one;
    // false when the command stops here.
    bool PlanOneKeyAddress(const CameraEntry& working, const NetCardEntry& card, OneKeyPlan& plan);
    // The login dialog for the camera, filled with the account it last accepted.
    void PrefillLogin(CDlgLogin& dlg, const CameraEntry& camera);

    // The status line and the list's flags (list_notices.cpp).
    enum class Notice { None, Watch, Flag };
    void CreateStatusLine();
    // text is made again in the language in force whenever the captions change.
    void SetStatusLine(std::function<QString()> text, Notice kind, bool bWarning);
    void ShowStatusLine();
    void ShowFlagNotice();
    void FlagsChanged() { m_bFlagsDirty = true; }
    void RefreshFlagsIfDue();
    void RefreshFlags();
    void OnSettingsAccepted();
    void ObserveFound(const AddResult& r, const CameraEntry& entry);
    void OnWatchTick();
    void StopWatch();
    // Another adapter: the watch and a pending request belong to the old one.
    void CancelWatch();

    static void SearchCallbackProc(int32_t nEvent, void* pData, void* pUser);

    QIcon m_hIcon;
    CDialogUnits m_units;
    QSize m_growth;
    QComboBox* m_cboLanguage = nullptr;
    CDlgBasicInfo* m_pageGeneral = nullptr;
    CDlgOtherInfo* m_pageOthers = nullptr;
    CDlgSmartUpgd* m_pageSmart = nullptr;
    std::vector<NetCardEntry> m_vecNetCard;
    CUpdateThread m_updateThread;
    COstrel m_finder;
    // m_vecCamera, m_curEntry, m_nCurSel and the m_bBusy try-lock live in the list model,
    // which the command-line tool shares.
    CCameraList m_cameras;
    QComboBox* m_cboNetCard = nullptr;
    QTableView* m_listCamera = nullptr;
    CCameraListModel* m_pListModel = nullptr;
    CXPButton* m_btnExport = nullptr;
    CXPButton* m_btnApply = nullptr;
    CXPButton* m_btnClose = nullptr;
    CXPButton* m_btnFind = nullptr;
    CXPButton* m_btnOneKey = nullptr;
    QTabWidget* m_tab = nullptr;

    QLineEdit* m_edtAddr[5] = {};  // 1003-1007
    QLabel* m_lblCount = nullptr;
    QLabel* m_lblStatus = nullptr;
    Notice m_nNotice = Notice::None;
    std::function<QString()> m_noticeText;
    bool m_bFlagsDirty = false;
    uint64_t m_nFlagsMs = 0;  // when the flags were last computed
    // The settings request last sent and its account, until the camera answers it.
    CameraParams m_sentParams{};
    std::wstring m_strSentUser, m_strSentPwd;
    bool m_bSentPending = false;
    CSettingsVerifier m_verify;
    QTimer* m_watchTimer = nullptr;
    CCredentialMemory m_credentials;
    int m_nNetCard = -1;                                   // the adapter shown and searched
    std::vector<std::pair<QWidget*, int>> m_vecCaptioned;  // widget, caption string id
    IAdapterSource* m_pSource;
    bool m_bSearching = false;
    bool m_bDestroyed = false;
    bool m_bSyncingView = false;  // the window itself is changing the view's rows
    std::atomic<bool> m_bAccepting{true};
    CSinkQueue m_inbox;
};
