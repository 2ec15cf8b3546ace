/*
 * The main window. It builds its controls from the MainDlgLayout table, adds three settings pages
 * as tabs and hands the logic to a CMainPresenter. The presenter calls back through ShowAdapters,
 * ChangeRows, Highlight, RunTicks and the other Show methods. User choices go to the presenter,
 * and a timer feeds its Tick. m_bSyncingView keeps the window's own changes to the list view from
 * counting as the user's selection. Teardown runs once through OnDestroy, from done() or from the
 * destructor.
 */
#include "gui/app/zarvon_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#ifdef _WIN32
#include <windows.h>
#undef PostMessage  // the sink's method, not the Win32 macro
#endif

#include "base/clock.h"
#include "gui/app/about_dlg.h"
#include "gui/app/app_icon.h"
#include "gui/app/camera_list_model.h"
#include "gui/controls/field_look.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/camera_pages_qt.h"
#include "gui/pages/general_page.h"
#include "gui/pages/others_page.h"
#include "gui/pages/page_font.h"
#include "gui/services/toolkit_translation.h"
#include "gui/services/ui_string.h"
#include "gui/upgrade/smart_upgrade_page.h"
#include "i18n/string_table.h"

// Finds how many dialog units the window must grow so that the base area of 219 by 226 units holds
// a tab page, measured in the page font, plus the tab control's frame.
QSize MainDlgGrowth(const CDialogUnits& units) {
    const QSize page = CDialogUnits(TabPageFont()).Size(kPageWidthDu, kPageHeightDu);
    // The tab control's frame and its row of tabs around the page.
    const int chromeX = 4;
    // The row of tabs is taken as the dialog font's line height plus 16 pixels.
    const int chromeY = QFontMetrics(DialogFont()).height() + 16;
    // The loops count whole units. With BaseX 6 and a 340 px page, X(228) is 342 and X(229) is
    // 344, which reaches 340 + 4, so dx is 10.
    int dx = 0, dy = 0;
    while (units.X(219 + dx) < page.width() + chromeX) ++dx;
    while (units.Y(226 + dy) < page.height() + chromeY) ++dy;
    return QSize(dx, dy);
}

CZarvonDlg::CZarvonDlg(QWidget* parent, IAdapterSource* pSource)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_hIcon(AppIcon()),
      m_units(DialogFont()) {
    setObjectName("dlg102_main");
    setFont(DialogFont());
    // The growth must be known before the fixed size is set and before CreateControls, which lays
    // the table out with it.
    m_growth = MainDlgGrowth(m_units);
    // The height adds the status row below the table's area.
    setFixedSize(m_units.Size(kMainDlgWidthDu + m_growth.width(),
                              kMainDlgHeightDu + kStatusRowDu + m_growth.height()));
    CreateControls();
    CreatePages();
    // The pages must already exist, because CreatePages made them.
    m_pCameraPages = std::make_unique<CQtCameraPages>(m_pageGeneral, m_pageOthers, m_pageSmart);
    m_presenter =
        std::make_unique<CMainPresenter>(*this, *m_pCameraPages, m_prompts, m_dispatcher, pSource);
    // The pages' job context comes from the presenter, so this follows its creation.
    m_pageOthers->m_context = m_presenter->JobContext();
    m_pageSmart->m_context = m_presenter->JobContext();
    // WireControls builds the list model over the presenter's camera list, so the presenter must
    // exist first.
    WireControls();
    // Enter and Escape are taken before any control of this window sees them.
    qApp->installEventFilter(this);

    AppendSystemMenuItem();
    setWindowIcon(m_hIcon);
    // Each item's data is its language index, which OnSelchangeLanguage reads back.
    for (int i = 0; i < kLanguageCount; ++i)
        m_cboLanguage->addItem(QString::fromWCharArray(LanguageLabel(i)), i);
    // A language outside the range falls back to the first item.
    m_cboLanguage->setCurrentIndex(
        GetLanguage() >= 0 && GetLanguage() < kLanguageCount ? GetLanguage() : 0);
    // The column widths come from the list view's width, which CreateControls already set.
    SetColumnWidths();
    SetTabOrder();
    m_tab->setCurrentIndex(0);
    m_pListModel->SetHeaders({Str(111), Str(112), Str(113), Str(114)});
    // Opened last, once the controls, the model and their connections exist.
    m_presenter->Open();
}

CZarvonDlg::~CZarvonDlg() {
    // The filter was installed on the application object, so it has to be removed explicitly.
    qApp->removeEventFilter(this);
    // Does nothing if done() has already run it.
    OnDestroy();
}

void CZarvonDlg::CreateControls() {
    for (const DlgControl& c : MainDlgLayout(m_growth.width(), m_growth.height())) {
        QWidget* w = CreateControl(c);
        w->setObjectName(c.szName);
        QRect place = m_units.Rect(c.x, c.y, c.cx, c.cy);
        // A drop-down list's template height includes its open list; closed, it is as
        // tall as the toolkit draws it.
        if (c.kind == CtlKind::ComboBox) place.setHeight(w->sizeHint().height());
        w->setGeometry(place);
        // The caption's string id is kept for SetCaptions, and no text is set here.
        if (c.nCaption) m_vecCaptioned.emplace_back(w, c.nCaption);
        // Id 1019 is the count label. ShowCount writes its text, and SetCaptions skips it.
        if (c.nId == 1019) m_lblCount = static_cast<QLabel*>(w);
    }
    // The language box sits on the frame of the information group: keep it on top.
    m_cboLanguage->raise();
    CreateStatusLine();
}

QWidget* CZarvonDlg::CreateControl(const DlgControl& c) {
    QWidget* w = nullptr;
    switch (c.kind) {
        // Any kind not listed falls through to a group box.
        default:  // the main window's table holds no other kind
        case CtlKind::GroupBox:
            w = new QGroupBox(this);
            break;
        case CtlKind::Label:
            w = new QLabel(this);
            break;
        case CtlKind::ComboBox: {
            auto* cbo = new QComboBox(this);
            w = cbo;
            (c.nId == 1000 ? m_cboLanguage : m_cboNetCard) = cbo;
            break;
        }
        case CtlKind::ReadOnlyEdit:
        case CtlKind::Edit: {
            auto* edt = new QLineEdit(this);
            edt->setReadOnly(c.kind == CtlKind::ReadOnlyEdit);
            if (c.kind == CtlKind::ReadOnlyEdit) ShowFieldLook(edt, FieldLook::ReadOnly);
            // Ids 1003 to 1007 fill m_edtAddr[0] to [4] in order, and ShowAddresses writes them by
            // that index.
            if (c.nId >= 1003 && c.nId < 1003 + 5) m_edtAddr[c.nId - 1003] = edt;
            w = edt;
            break;
        }
        case CtlKind::ListView:
            w = m_listCamera = new QTableView(this);
            break;
        case CtlKind::Tab:
            w = m_tab = new QTabWidget(this);
            break;
        case CtlKind::Button: {
            auto* btn = new CXPButton(this);
            // Not auto-default, so a button that has focus does not become the default button.
            btn->setAutoDefault(false);
            w = btn;
            if (c.nId == 1018) m_btnExport = btn;
            if (c.nId == 1021) m_btnOneKey = btn;
            if (c.nId == 1020) m_btnFind = btn;
            if (c.nId == 1) m_btnApply = btn;
            if (c.nId == 2) m_btnClose = btn;
            break;
        }
    }
    return w;
}

void CZarvonDlg::CreateStatusLine() {
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName("lbl_status");
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblStatus->setTextFormat(Qt::PlainText);
    // The label spans the status row under the table's area, inset 8 units on each side.
    m_lblStatus->setGeometry(m_units.Rect(8, kMainDlgHeightDu + m_growth.height() - 1,
                                          kMainDlgWidthDu + m_growth.width() - 16,
                                          kStatusRowDu - 2));
    // Created stopped. RunTicks starts and stops it.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(CMainPresenter::kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, [this] { m_presenter->Tick(zv::TickCount64()); });
}

void CZarvonDlg::WireControls() {
    // The model holds the presenter's list by reference, so the list must outlive it.
    m_pListModel = new CCameraListModel(m_presenter->Cameras(), this);
    m_listCamera->setModel(m_pListModel);
    m_listCamera->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listCamera->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listCamera->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listCamera->setShowGrid(true);
    m_listCamera->setWordWrap(false);
    m_listCamera->verticalHeader()->hide();
    // Rows are the font's height plus 4 pixels tall.
    m_listCamera->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    m_listCamera->horizontalHeader()->setSectionsMovable(true);
    m_listCamera->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listCamera->horizontalHeader()->setHighlightSections(false);
    // The list is one Tab stop; inside it the arrow keys move the highlight.
    m_listCamera->setTabKeyNavigation(false);
    // The selected camera is always the highlighted row, whether a click or a key moved
    // it; changes the window makes itself to the view are not the user's choice.
    connect(m_listCamera->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // ChangeRows and Highlight set the flag, so only clicks and keys reach the presenter.
        if (!m_bSyncingView) OnClickListCamera();
    });

    // The adapter's read-only addresses can be clicked and copied; Tab passes them by.
    for (QLineEdit* edt : m_edtAddr) edt->setFocusPolicy(Qt::ClickFocus);
    // The About box on F1 as well as on the system menu.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 takes the same path as the system menu's item.
    connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

    // activated fires only on the user's choice. The setCurrentIndex calls in ShowAdapters and the
    // constructor do not reach the presenter.
    connect(m_cboNetCard, &QComboBox::activated, this, [this] { OnSelchangeNetCard(); });
    connect(m_cboLanguage, &QComboBox::activated, this, [this] { OnSelchangeLanguage(); });
    connect(m_btnFind, &QPushButton::clicked, this, [this] { OnFind(); });
    // Goes through reject(), which asks the presenter first.
    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_btnOneKey, &QPushButton::clicked, this, [this] { OnOneKeySet(); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_listCamera, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& at) { OnDblclkListCamera(at.row()); });
}

void CZarvonDlg::SetColumnWidths() {
    // Four columns share the width less 6 pixels, and mode and port give way to name and address.
    // At 406 px, w is 100, giving 70, 120, 130 and 80.
    const int w = (m_listCamera->width() - 6) / 4;
    const int widths[4] = {w - 30, w + 20, w + 30, w - 20};
    for (int i = 0; i < 4; ++i) m_listCamera->setColumnWidth(i, widths[i]);
}

void CZarvonDlg::CreatePages() {
    m_pageGeneral = new CDlgBasicInfo;
    m_pageOthers = new CDlgOtherInfo;
    m_pageSmart = new CDlgSmartUpgd;
    m_pageGeneral->setObjectName("page129_general");
    m_pageOthers->setObjectName("page130_others");
    m_pageSmart->setObjectName("page132_smart");
    m_tab->addTab(m_pageGeneral, QString());
    m_tab->addTab(m_pageOthers, QString());
    m_tab->addTab(m_pageSmart, QString());
}

void CZarvonDlg::SetTabOrder() {
    // Left column top to bottom, then the command buttons, the language and the tabs with
    // the page shown: every command is a few presses from the camera list.
    QWidget* const chain[] = {m_cboNetCard, m_listCamera, m_btnExport,   m_btnOneKey,    m_btnFind,
                              m_btnApply,   m_btnClose,   m_cboLanguage, m_tab->tabBar()};
    // Links each stop to the one after it.
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void CZarvonDlg::SetCaptions(const std::wstring& strTitle) {
    setWindowTitle(QString::fromStdWString(strTitle));
    for (auto& [w, nId] : m_vecCaptioned) {
        if (w == m_lblCount) continue;
        // The widget's type picks the setter: a group title, a label text or a button text.
        if (auto* grp = qobject_cast<QGroupBox*>(w))
            grp->setTitle(Str(nId));
        else if (auto* lbl = qobject_cast<QLabel*>(w))
            lbl->setText(Str(nId));
        else if (auto* btn = qobject_cast<QPushButton*>(w))
            btn->setText(Str(nId));
    }
    m_pListModel->SetHeaders({Str(111), Str(112), Str(113), Str(114)});
    // Strings 130, 131 and 160 name the tabs in the order CreatePages added them.
    const int tabs[3] = {130, 131, 160};
    for (int i = 0; i < 3 && i < m_tab->count(); ++i) m_tab->setTabText(i, Str(tabs[i]));
    m_tab->update();
}

void CZarvonDlg::ShowAdapters(const std::vector<std::wstring>& vecNames, int nSel) {
    m_cboNetCard->clear();
    for (size_t i = 0; i < vecNames.size(); ++i)
        m_cboNetCard->addItem(QString::fromStdWString(vecNames[i]), int(i));
    // An nSel of -1 leaves no item current.
    m_cboNetCard->setCurrentIndex(nSel);
}

void CZarvonDlg::ShowAddresses(const std::array<std::wstring, 5>& texts) {
    for (int k = 0; k < 5; ++k) m_edtAddr[k]->setText(QString::fromStdWString(texts[size_t(k)]));
}

void CZarvonDlg::ShowCount(const std::wstring& strText, bool bExportEnabled) {
    m_lblCount->setText(QString::fromStdWString(strText));
    m_btnExport->setEnabled(bExportEnabled);
}

void CZarvonDlg::EnableCameraCommands(bool bEnable) {
    m_btnOneKey->setEnabled(bEnable);
    m_btnApply->setEnabled(bEnable);
}

void CZarvonDlg::ChangeRows(const std::vector<RowChange>& vecChanges, bool bReload,
                            int nHighlight) {
    // The view moves its highlight to a neighbour when the highlighted row goes, and a
    // reload scrolls to the top; the presenter says which row stays highlighted.
    QScrollBar* bar = m_listCamera->verticalScrollBar();
    const int nScroll = bar->value();
    // Model inserts, removals and resets make the view emit selection changes. While the flag is
    // up, these do not reach the presenter.
    m_bSyncingView = true;
    if (bReload) {
        m_pListModel->Reload();
    } else {
        for (const RowChange& c : vecChanges) {
            if (c.nKind == RowChange::kInsert) m_pListModel->RowInserted(c.nRow);
            if (c.nKind == RowChange::kDelete) m_pListModel->RowRemoved(c.nRow);
            if (c.nKind == RowChange::kRefresh) m_pListModel->RowRefreshed(c.nRow);
        }
    }
    m_bSyncingView = false;
    // Restores the presenter's row without scrolling, and -1 clears the highlight. The saved
    // scroll position is then put back.
    Highlight(nHighlight, false);
    bar->setValue(nScroll);
}

void CZarvonDlg::Highlight(int nRow, bool bScroll) {
    m_bSyncingView = true;
    QItemSelectionModel* sel = m_listCamera->selectionModel();
    if (nRow < 0 || nRow >= m_pListModel->rowCount()) {
        sel->clear();
    } else if (!sel->isRowSelected(nRow, {}) || sel->currentIndex().row() != nRow) {
        sel->setCurrentIndex(m_pListModel->index(nRow, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_bSyncingView = false;
    if (bScroll && nRow >= 0 && nRow < m_pListModel->rowCount())
        m_listCamera->scrollTo(m_pListModel->index(nRow, 0));
}

void CZarvonDlg::ShowFlags(const std::vector<CameraFlags>& vecFlags) {
    m_pListModel->SetFlags(vecFlags);
}

void CZarvonDlg::ShowStatus(const std::wstring& strText, bool bWarning) {
    QPalette pal = palette();
    if (bWarning) pal.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_lblStatus->setPalette(pal);
    m_lblStatus->setText(QString::fromStdWString(strText));
}

void CZarvonDlg::RunTicks(bool bRun) {
    // RunTicks may come before CreateStatusLine has made the timer.
    if (!m_tickTimer) return;
    if (bRun)
        m_tickTimer->start();
    else
        m_tickTimer->stop();
}

void CZarvonDlg::OnDestroy() {
    // Runs once. Both done() and the destructor call it.
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    // The ticks stop first, so no Tick reaches the presenter while it closes.
    if (m_tickTimer) m_tickTimer->stop();
    m_dispatcher.Shut();
    m_presenter->Close();
    // Each page stops its own job as it goes.
    delete m_pageGeneral;
    delete m_pageOthers;
    delete m_pageSmart;
    // Cleared so that nothing later reaches the deleted pages.
    m_pageGeneral = nullptr;
    m_pageOthers = nullptr;
    m_pageSmart = nullptr;
}

void CZarvonDlg::reject() {
    // If the presenter refuses, the window stays open.
    if (!m_presenter->ConfirmClose()) return;
    QDialog::reject();
}

void CZarvonDlg::done(int r) {
    // Teardown happens here, before exec() returns, and not only when the window is destroyed.
    OnDestroy();
    QDialog::done(r);
}

void CZarvonDlg::OnClickListCamera() {
    const QModelIndexList rows = m_listCamera->selectionModel()->selectedRows();
    int s = -1;
    // Takes the lowest selected row, or -1 when nothing is selected.
    for (const QModelIndex& i : rows)
        if (s < 0 || i.row() < s) s = i.row();
    m_presenter->OnRowSelected(s);
}

void CZarvonDlg::OnSelchangeNetCard() {
    const QVariant data = m_cboNetCard->currentData();
    // The item data is the adapter's index, or -1 when the box has no current item.
    m_presenter->OnAdapterChanged(data.isValid() ? data.toInt() : -1);
}

void CZarvonDlg::OnSelchangeLanguage() {
    const int nIndex = m_cboLanguage->currentData().toInt();
    // The toolkit's own texts switch language before the presenter is told.
    UseToolkitLanguage(nIndex);
    m_presenter->OnLanguageChanged(nIndex);
}

bool CZarvonDlg::OnSysCommand(int nID) {
    // Only the bits above the low four are compared. IDM_ABOUTBOX with any low bits set still
    // opens the box.
    if ((nID & 0xFFF0) != IDM_ABOUTBOX) return false;
    CAboutDlg dlg;
    dlg.exec();
    return true;
}

std::unique_ptr<QMenu> CZarvonDlg::MakeSystemMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const QString text = Str(101);
    // If string 101 is empty, the menu stays empty and contextMenuEvent shows nothing.
    if (!text.isEmpty()) {
        QAction* about = menu->addAction(text);
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    }
    return menu;
}

#ifdef _WIN32
void CZarvonDlg::AppendSystemMenuItem() {
    const std::wstring text = LoadStrId(101);
    if (text.empty()) return;
    // FALSE returns the window's own copy of the system menu, which can be changed. The appended
    // item's id comes back as WM_SYSCOMMAND, which nativeEvent handles.
    HMENU hMenu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (!hMenu) return;
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

bool CZarvonDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    // Only the About command is handled here. Every other system command goes on to Qt.
    if (msg->message == WM_SYSCOMMAND && OnSysCommand(int(msg->wParam & 0xFFFF))) {
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#else
// Without a system menu the same item is offered on the window's background.
void CZarvonDlg::AppendSystemMenuItem() {}
#endif

void CZarvonDlg::contextMenuEvent(QContextMenuEvent* e) {
#ifdef _WIN32
    QDialog::contextMenuEvent(e);  // the real system menu holds the item
#else
    // Only the window's background (and its frames and labels) stands for the title bar.
    QWidget* child = childAt(e->pos());
    // A right-click on the list, an edit box or a button shows no menu.
    if (child && !qobject_cast<QGroupBox*>(child) && !qobject_cast<QLabel*>(child)) return;
    std::unique_ptr<QMenu> menu = MakeSystemMenu();
    if (!menu->isEmpty()) menu->exec(e->globalPos());
#endif
}

bool CZarvonDlg::eventFilter(QObject* watched, QEvent* e) {
    // The filter on the application sees key presses for every widget. Only those in this window
    // are dropped, so the About box and the login dialog keep Enter and Escape.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true drops the key. Enter presses no default button, and Escape does not call
        // reject().
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, e);
}
