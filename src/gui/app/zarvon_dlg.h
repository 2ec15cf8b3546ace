// CZarvonDlg, the program's only top-level window: the PC's adapters and the cameras
// found on the chosen adapter's network on the left, three tab pages about the selected
// camera on the right. It draws what its presenter (app/main_presenter.h) tells it and
// hands the user's actions to it; the presenter owns the search, the adapters and the
// camera list. The window owns the widgets, the pages and the Qt ports.
#pragma once
#include <QDialog>
#include <QIcon>
#include <memory>
#include <vector>

#include "app/camera_directory.h"
#include "app/dlg_main_tables.h"
#include "app/main_presenter.h"
#include "app/main_view.h"
#include "gui/app/dialog_units.h"
#include "gui/app/qt_prompts.h"
#include "gui/services/qt_dispatcher.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QTabWidget;
class CCameraListModel;
class CXPButton;
class CDlgBasicInfo;
class CDlgOtherInfo;
class CDlgSmartUpgd;
class CQtCameraPages;

constexpr int kMainDlgWidthDu = 419;
constexpr int kMainDlgHeightDu = 274;
// The growth (dx, dy) in units of `units` that lets a page of 255 x 230 units of the page
// font fit the tab control. Where the pages' 8-point font would not fit the template's
// tab control (its metrics differ from the template platform's), the window grows
// instead of the pages' text shrinking.
QSize MainDlgGrowth(const CDialogUnits& units);
// The system-menu command of the About box; commands 16-31 all open it.
constexpr int IDM_ABOUTBOX = 0x0010;

class CZarvonDlg : public QDialog, public IMainView {
    Q_OBJECT
public:
    // pSource: where the adapters come from (null: this PC's adapters).
    explicit CZarvonDlg(QWidget* parent = nullptr, IAdapterSource* pSource = nullptr);
    ~CZarvonDlg() override;

    // The search's message sink (any thread), for tests that stand in for the scheduler.
    // A closed window takes nothing (the sender keeps what it meant to hand over).
    bool PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) {
        return !m_bDestroyed && m_presenter->Session().PostMessage(message, wParam, lParam);
    }
    // For the upgrade pages (any thread): address and port of the listed camera whose MAC
    // text ("%02X:..") equals strMac exactly; 0 when none matches or the list is busy.
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) {
        return m_presenter->FindCameraByMac(strMac, strIP, nPort);
    }

    // Ends the window: the search stops and the pages go before the dialog ends.
    void done(int r) override;
    // Close and the close box: while an upgrade runs, only after the user agreed to stop it.
    void reject() override;

    // System command nID (16-31 open the About box); true when it was handled here.
    bool OnSysCommand(int nID);
    // The window's system-menu items, offered as the background's context menu where the
    // window system has no system menu.
    std::unique_ptr<QMenu> MakeSystemMenu();

    // The user's actions, public so that tests drive them as the toolkit would.
    void OnSelchangeNetCard();
    void OnSelchangeLanguage();
    void OnClickListCamera();
    void OnFind() { m_presenter->OnFind(); }
    void OnApply() { m_presenter->OnApply(); }
    void OnOneKeySet() { m_presenter->OnOneKeySet(); }
    void OnExport() { m_presenter->OnExport(); }
    void OnDblclkListCamera(int nRow) { m_presenter->OnOpenWebPage(nRow); }

    // The window's parts, for the pages and the tests.
    CMainPresenter& Presenter() { return *m_presenter; }
    CCameraList& Cameras() { return m_presenter->Cameras(); }
    const std::vector<NetCardEntry>& NetCards() const { return m_presenter->NetCards(); }
    const COstrel& Finder() const { return m_presenter->Session().Finder(); }
    const CUpdateThread& UpdateThread() const { return m_presenter->Session().Scheduler(); }
    CDlgBasicInfo* PageGeneral() const { return m_pageGeneral; }
    CDlgOtherInfo* PageOthers() const { return m_pageOthers; }
    CDlgSmartUpgd* PageSmart() const { return m_pageSmart; }
    QTableView* CameraListView() const { return m_listCamera; }
    const CDialogUnits& Units() const { return m_units; }
    // How far the window grew beyond the template, in dialog units.
    QSize GrowthDu() const { return m_growth; }
    bool IsSearching() const { return m_presenter->Session().IsRunning(); }
    QLabel* StatusLine() const { return m_lblStatus; }
    // The accounts cameras accepted in this run (any thread).
    CCredentialMemory& Credentials() { return m_presenter->Credentials(); }
    const CSettingsVerifier& SettingsWatch() const { return m_presenter->SettingsWatch(); }
    size_t PendingMessages() { return m_presenter->Session().Pending(); }

    // IMainView.
    void SetCaptions(const std::wstring& strTitle) override;
    void ShowAdapters(const std::vector<std::wstring>& vecNames, int nSel) override;
    void ShowAddresses(const std::array<std::wstring, 5>& texts) override;
    void ShowCount(const std::wstring& strText, bool bExportEnabled) override;
    void EnableCameraCommands(bool bEnable) override;
    void ChangeRows(const std::vector<RowChange>& vecChanges, bool bReload,
                    int nHighlight) override;
    void Highlight(int nRow, bool bScroll) override;
    void ShowFlags(const std::vector<CameraFlags>& vecFlags) override;
    void ShowStatus(const std::wstring& strText, bool bWarning) override;
    void RunTicks(bool bRun) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void AppendSystemMenuItem();
    void CreateControls();
    QWidget* CreateControl(const DlgControl& c);
    void CreateStatusLine();
    void WireControls();
    void CreatePages();
    void SetTabOrder();
    void SetColumnWidths();
    void OnDestroy();

    QIcon m_hIcon;
    CDialogUnits m_units;
    QSize m_growth;
    QComboBox* m_cboLanguage = nullptr;
    QComboBox* m_cboNetCard = nullptr;
    CDlgBasicInfo* m_pageGeneral = nullptr;
    CDlgOtherInfo* m_pageOthers = nullptr;
    CDlgSmartUpgd* m_pageSmart = nullptr;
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
    QTimer* m_tickTimer = nullptr;
    std::vector<std::pair<QWidget*, int>> m_vecCaptioned;  // widget, caption string id
    bool m_bDestroyed = false;
    bool m_bSyncingView = false;  // the window itself is changing the view's rows
    CQtDispatcher m_dispatcher{this};
    CQtPrompts m_prompts{this};
    std::unique_ptr<CQtCameraPages> m_pCameraPages;
    std::unique_ptr<CMainPresenter> m_presenter;
};
