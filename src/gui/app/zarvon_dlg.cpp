#include "gui/app/zarvon_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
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

#ifdef _WIN32
#include <windows.h>
#undef PostMessage  // the sink's method, not the Win32 macro
#endif

#include "base/app_messages.h"
#include "base/message_queue.h"
#include "diag/trace.h"
#include "gui/app/about_dlg.h"
#include "gui/app/app_icon.h"
#include "gui/app/camera_list_model.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/general_page.h"
#include "gui/pages/others_page.h"
#include "gui/pages/page_font.h"
#include "gui/services/message_box.h"
#include "gui/services/toolkit_translation.h"
#include "gui/services/ui_string.h"
#include "gui/upgrade/smart_upgrade_page.h"
#include "i18n/string_table.h"

const DlgControl kMainDlgControls[24] = {
    {1002, CtlKind::GroupBox, 102, 2, 3, 187, 109, 0, "grp1002_computer"},
    {1009, CtlKind::Label, 103, 7, 16, 64, 8, 0, "lbl1009_adapter"},
    {1008, CtlKind::ComboBox, 0, 75, 13, 106, 107, 0, "cbo1008_adapter"},
    {1010, CtlKind::Label, 104, 7, 32, 64, 8, 0, "lbl1010_ip"},
    {1003, CtlKind::ReadOnlyEdit, 0, 75, 28, 106, 14, 0, "edt1003_ip"},
    {1011, CtlKind::Label, 105, 7, 48, 64, 8, 0, "lbl1011_mask"},
    {1004, CtlKind::ReadOnlyEdit, 0, 75, 44, 106, 14, 0, "edt1004_mask"},
    {1012, CtlKind::Label, 106, 7, 64, 64, 8, 0, "lbl1012_gateway"},
    {1005, CtlKind::ReadOnlyEdit, 0, 75, 60, 106, 14, 0, "edt1005_gateway"},
    {1013, CtlKind::Label, 107, 7, 80, 64, 8, 0, "lbl1013_dns1"},
    {1006, CtlKind::ReadOnlyEdit, 0, 75, 76, 106, 14, 0, "edt1006_dns1"},
    {1014, CtlKind::Label, 108, 7, 96, 64, 8, 0, "lbl1014_dns2"},
    {1007, CtlKind::ReadOnlyEdit, 0, 75, 92, 106, 14, 0, "edt1007_dns2"},
    {1015, CtlKind::GroupBox, 109, 2, 112, 187, 139, 0, "grp1015_cameras"},
    {1017, CtlKind::ListView, 0, 5, 122, 181, 110, 0, "lst1017_cameras"},
    {1019, CtlKind::Label, 115, 8, 237, 99, 8, 0, "lbl1019_count"},
    {1018, CtlKind::Button, 116, 130, 234, 50, 14, 0, "btn1018_export"},
    {1021, CtlKind::Button, 127, 130, 256, 50, 14, 0, "btn1021_onekey"},
    {1016, CtlKind::GroupBox, 110, 192, 3, 224, 248, 0, "grp1016_camera_info"},
    {1000, CtlKind::ComboBox, 0, 337, 1, 77, 133, 0, "cbo1000_language"},
    {1022, CtlKind::Tab, 0, 195, 21, 219, 226, 0, "tab1022_pages"},
    {1020, CtlKind::Button, 126, 218, 256, 50, 14, 0, "btn1020_find"},
    {1, CtlKind::Button, 128, 279, 256, 50, 14, 0, "btn1_apply"},
    {2, CtlKind::Button, 129, 340, 256, 50, 14, 0, "btn2_close"},
};

namespace {

constexpr const wchar_t* kVersionSuffix = L" V1.0.0.9";

bool IsSearchMessage(uint32_t message, zv::WPARAM wParam) {
    return message == WM_SEARCH_PRUNE ||
           (message == WM_SEARCH_RESULT && wParam == zv::WPARAM(SEARCH_EVENT_FOUND));
}

}  // namespace

std::vector<DlgControl> MainDlgLayout(int dx, int dy) {
    std::vector<DlgControl> v(std::begin(kMainDlgControls), std::end(kMainDlgControls));
    for (DlgControl& c : v) {
        switch (c.nId) {
            case 1016:  // the camera information frame and its tab control
            case 1022:
                c.cx += dx;
                c.cy += dy;
                break;
            case 1015:  // the camera list's frame and the list
            case 1017:
                c.cy += dy;
                break;
            case 1000:  // the language box stays at the frame's right end
                c.x += dx;
                break;
            case 1019:  // under the list
            case 1018:
            case 1021:
                c.y += dy;
                break;
            case 1020:  // under the tab control, spread along its width
            case 1:
            case 2:
                c.x += dx / 2;
                c.y += dy;
                break;
            default:
                break;
        }
    }
    return v;
}

QSize MainDlgGrowth(const CDialogUnits& units) {
    const QSize page = CDialogUnits(TabPageFont()).Size(kPageWidthDu, kPageHeightDu);
    // The tab control's frame and its row of tabs around the page.
    const int chromeX = 4;
    const int chromeY = QFontMetrics(DialogFont()).height() + 16;
    int dx = 0, dy = 0;
    while (units.X(219 + dx) < page.width() + chromeX) ++dx;
    while (units.Y(226 + dy) < page.height() + chromeY) ++dy;
    return QSize(dx, dy);
}

const QEvent::Type CZarvonDlg::kDrainEvent = QEvent::Type(QEvent::registerEventType());

CZarvonDlg::CZarvonDlg(QWidget* parent, IAdapterSource* pSource)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_hIcon(AppIcon()),
      m_units(DialogFont()),
      m_pSource(pSource) {
    setObjectName("dlg102_main");
    setFont(DialogFont());
    m_growth = MainDlgGrowth(m_units);
    setFixedSize(m_units.Size(kMainDlgWidthDu + m_growth.width(),
                              kMainDlgHeightDu + kStatusRowDu + m_growth.height()));
    CreateControls();
    // Enter and Escape are taken before any control of this window sees them.
    qApp->installEventFilter(this);
    OnInitDialog();
}

CZarvonDlg::~CZarvonDlg() {
    qApp->removeEventFilter(this);
    OnDestroy();
}

void CZarvonDlg::CreateControls() {
    for (const DlgControl& c : MainDlgLayout(m_growth.width(), m_growth.height())) {
        const QRect rc = m_units.Rect(c.x, c.y, c.cx, c.cy);
        QWidget* w = nullptr;
        switch (c.kind) {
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
        w->setObjectName(c.szName);
        QRect place = rc;
        // A drop-down list's template height includes its open list; closed, it is as
        // tall as the toolkit draws it.
        if (c.kind == CtlKind::ComboBox) place.setHeight(w->sizeHint().height());
        w->setGeometry(place);
        if (c.nCaption) m_vecCaptioned.emplace_back(w, c.nCaption);
        if (c.nId == 1019) m_lblCount = static_cast<QLabel*>(w);
    }
    // The language box sits on the frame of the information group: keep it on top.
    m_cboLanguage->raise();
    CreateStatusLine();

    m_pListModel = new CCameraListModel(m_cameras, this);
    m_listCamera->setModel(m_pListModel);
    m_listCamera->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listCamera->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listCamera->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listCamera->setShowGrid(true);
    m_listCamera->setWordWrap(false);
    m_listCamera->verticalHeader()->hide();
    m_listCamera->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    m_listCamera->horizontalHeader()->setSectionsMovable(true);
    m_listCamera->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listCamera->horizontalHeader()->setHighlightSections(false);
    // The list is one Tab stop; inside it the arrow keys move the highlight.
    m_listCamera->setTabKeyNavigation(false);
    // The selected camera is always the highlighted row, whether a click or a key moved
    // it; changes the window makes itself to the view are not the user's choice.
    connect(m_listCamera->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bSyncingView) OnClickListCamera();
    });

    // The adapter's read-only addresses can be clicked and copied; Tab passes them by.
    for (QLineEdit* edt : m_edtAddr) edt->setFocusPolicy(Qt::ClickFocus);
    // The About box on F1 as well as on the system menu.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUTBOX); });

    connect(m_cboNetCard, &QComboBox::activated, this, [this] { OnSelchangeNetCard(); });
    connect(m_cboLanguage, &QComboBox::activated, this, [this] { OnSelchangeLanguage(); });
    connect(m_btnFind, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_btnOneKey, &QPushButton::clicked, this, [this] { OnOneKeySet(); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_listCamera, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& at) { OnDblclkListCamera(at.row()); });
}

void CZarvonDlg::OnInitDialog() {
    AppendSystemMenuItem();
    setWindowIcon(m_hIcon);
    RefreshNetCardPanel();

    for (int i = 0; i < kLanguageCount; ++i)
        m_cboLanguage->addItem(QString::fromWCharArray(LanguageLabel(i)), i);
    m_cboLanguage->setCurrentIndex(
        GetLanguage() >= 0 && GetLanguage() < kLanguageCount ? GetLanguage() : 0);
    SetColumnWidths();
    CreatePages();
    SetTabOrder();
    m_tab->setCurrentIndex(0);
    ApplyCaptions();

    if (m_cboNetCard->currentIndex() < 0)
        InfoBox(LoadStrId(118));
    else if (NetCardHasIPv4())
        StartSearch(m_vecNetCard[0].strIP);

    ShowCameraOnPages(nullptr);
    EnableCameraButtons(false);
}

void CZarvonDlg::SetColumnWidths() {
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
    m_pageOthers->m_pMainDlg = this;
    m_pageSmart->m_pMainDlg = this;
    m_tab->addTab(m_pageGeneral, QString());
    m_tab->addTab(m_pageOthers, QString());
    m_tab->addTab(m_pageSmart, QString());
}

void CZarvonDlg::SetTabOrder() {
    // Left column top to bottom, then the command buttons, the language and the tabs with
    // the page shown: every command is a few presses from the camera list.
    QWidget* const chain[] = {m_cboNetCard, m_listCamera, m_btnExport,   m_btnOneKey,    m_btnFind,
                              m_btnApply,   m_btnClose,   m_cboLanguage, m_tab->tabBar()};
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void CZarvonDlg::RefreshNetCardPanel() {
    m_vecNetCard.clear();
    if (m_pSource) {
        CNetCardInfo(*m_pSource).GetNetCardList(m_vecNetCard);
    } else {
        CNetCardInfo().GetNetCardList(m_vecNetCard);
    }
    m_cboNetCard->clear();
    for (size_t i = 0; i < m_vecNetCard.size(); ++i)
        m_cboNetCard->addItem(QString::fromStdWString(m_vecNetCard[i].strDesc), int(i));
    if (!m_vecNetCard.empty()) {
        ShowNetCard(0);
        m_cboNetCard->setCurrentIndex(0);
    }
}

void CZarvonDlg::ShowNetCard(int i) {
    m_nNetCard = i;
    const NetCardEntry& card = m_vecNetCard[size_t(i)];
    const std::wstring* texts[5] = {&card.strIP, &card.strMask, &card.strGateway, &card.strDns1,
                                    &card.strDns2};
    for (int k = 0; k < 5; ++k) m_edtAddr[k]->setText(QString::fromStdWString(*texts[k]));
}

NetCardEntry CZarvonDlg::ShownNetCard() const {
    const bool bCard = m_nNetCard >= 0 && size_t(m_nNetCard) < m_vecNetCard.size();
    return bCard ? m_vecNetCard[size_t(m_nNetCard)] : NetCardEntry{};
}

void CZarvonDlg::ApplyCaptions() {
    setWindowTitle(QString::fromStdWString(LoadStrId(158) + kVersionSuffix));
    for (auto& [w, nId] : m_vecCaptioned) {
        if (w == m_lblCount) continue;
        if (auto* grp = qobject_cast<QGroupBox*>(w))
            grp->setTitle(Str(nId));
        else if (auto* lbl = qobject_cast<QLabel*>(w))
            lbl->setText(Str(nId));
        else if (auto* btn = qobject_cast<QPushButton*>(w))
            btn->setText(Str(nId));
    }
    ShowCount(m_pListModel->rowCount());
    ShowStatusLine();
    m_pListModel->SetHeaders({Str(111), Str(112), Str(113), Str(114)});
    const int tabs[3] = {130, 131, 160};
    for (int i = 0; i < 3 && i < m_tab->count(); ++i) m_tab->setTabText(i, Str(tabs[i]));
    CCameraPage* pages[3] = {m_pageGeneral, m_pageOthers, m_pageSmart};
    for (CCameraPage* p : pages)
        if (p) p->SetCaptions();
}

int CZarvonDlg::StartSearch(const std::wstring& strIP) {
    m_finder.SetBindIPAddr(strIP);
    if (!m_finder.OpenListenThread(&CZarvonDlg::SearchCallbackProc, this)) {
        InfoBox(LoadStrId(119));
        return 0;
    }
    m_bSearching = true;  // the listener runs; stopping it is due from here on
    TraceOut("\n OpenListenThread");
    if (!m_updateThread.Start(this, &m_finder)) {
        InfoBox(LoadStrId(120));
        return 0;
    }
    return 1;
}

void CZarvonDlg::StopSearch() {
    // Scheduler first, so that nothing is sent on the closing socket.
    m_updateThread.ReleaseUpdateThread();
    m_finder.m_bSearchOk = 0;
    m_finder.uninitsocket();
    m_finder.m_pfnCallback = nullptr;
    m_finder.m_pUser = nullptr;
    m_finder.CloseListenThread();
    m_bSearching = false;
    // Cameras and prunes of the stopped search still queued belong to the old adapter.
    m_inbox.RemoveIf([](const SinkMessage& m) { return IsSearchMessage(m.message, m.wParam); });
}

void CZarvonDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    StopWatch();
    StopSearch();
    m_bAccepting = false;
    // Each page stops its own job as it goes.
    delete m_pageGeneral;
    delete m_pageOthers;
    delete m_pageSmart;
    m_pageGeneral = nullptr;
    m_pageOthers = nullptr;
    m_pageSmart = nullptr;
    m_inbox.RemoveIf([](const SinkMessage&) { return true; });
}

bool CZarvonDlg::ConfirmStopUpgrade() {
    return !m_pageSmart || !m_pageSmart->IsBusy() || QuestionBox(LoadStrId(198));
}

void CZarvonDlg::reject() {
    if (!ConfirmStopUpgrade()) return;
    QDialog::reject();
}

void CZarvonDlg::done(int r) {
    OnDestroy();
    QDialog::done(r);
}

bool CZarvonDlg::PostMessage(uint32_t message, zv::WPARAM wParam, zv::LPARAM lParam) {
    if (!m_bAccepting) return false;
    SinkMessage msg{message, wParam, nullptr};
    if (message == WM_SEARCH_RESULT && wParam == zv::WPARAM(SEARCH_EVENT_FOUND))
        msg.pBlock.reset(reinterpret_cast<CameraEntry*>(lParam));
    if (m_inbox.Push(std::move(msg))) QCoreApplication::postEvent(this, new QEvent(kDrainEvent));
    return true;
}

void CZarvonDlg::SearchCallbackProc(int32_t nEvent, void* pData, void* pUser) {
    if (!pUser) return;
    auto* self = static_cast<CZarvonDlg*>(pUser);
    if (nEvent == SEARCH_EVENT_FOUND && pData) {
        auto* block = new CameraEntry(*static_cast<const CameraEntry*>(pData));
        if (!self->PostMessage(WM_SEARCH_RESULT, zv::WPARAM(SEARCH_EVENT_FOUND),
                               reinterpret_cast<zv::LPARAM>(block)))
            delete block;
    } else if ((nEvent == SET_RESULT_OK || nEvent == SET_RESULT_BAD_AUTH ||
                nEvent == SET_RESULT_NO_RIGHT) &&
               pData) {
        self->PostMessage(WM_SEARCH_RESULT, zv::WPARAM(nEvent), 0);
    }
}

bool CZarvonDlg::event(QEvent* e) {
    if (e->type() == kDrainEvent) {
        OnDrain();
        return true;
    }
    return QDialog::event(e);
}

void CZarvonDlg::OnDrain() {
    // A box opened by one message runs its own event loop; messages arriving meanwhile
    // get a drain of their own there, as boxes pile up on the original platform.
    m_inbox.BeginDrain();
    QElapsedTimer slice;
    slice.start();
    SinkMessage msg;
    while (m_inbox.Pop(msg)) {
        OnSinkMessage(msg.message, msg.wParam, msg.pBlock.get());
        msg.pBlock.reset();
        if (slice.elapsed() >= kDrainSliceMs) break;
    }
    if (!m_bDestroyed) RefreshFlagsIfDue();
    if (m_inbox.NeedsDrain()) QCoreApplication::postEvent(this, new QEvent(kDrainEvent));
}

void CZarvonDlg::OnSinkMessage(uint32_t message, zv::WPARAM wParam, CameraEntry* pBlock) {
    if (m_bDestroyed) return;
    if (message == WM_SEARCH_RESULT) OnSearchResult(wParam, pBlock);
    if (message == WM_SEARCH_PRUNE) OnSearchPrune();
}

void CZarvonDlg::OnSearchResult(zv::WPARAM wParam, CameraEntry* pBlock) {
    switch (wParam) {
        case 2:
            InfoBox(LoadStrId(122));
            break;
        case zv::WPARAM(SEARCH_EVENT_FOUND):
            if (pBlock) AddCamera(*pBlock);
            break;
        case zv::WPARAM(SET_RESULT_OK):
            // The watch starts before the box: the search goes on while the box is open.
            OnSettingsAccepted();
            InfoBox(LoadStrId(123));
            break;
        case zv::WPARAM(SET_RESULT_BAD_AUTH):
            m_bSentPending = false;
            InfoBox(LoadStrId(124));
            break;
        case zv::WPARAM(SET_RESULT_NO_RIGHT):
            m_bSentPending = false;
            InfoBox(LoadStrId(125));
            break;
        default:
            break;
    }
}

void CZarvonDlg::AddCamera(const CameraEntry& entry) {
    const AddResult r = m_cameras.AddCamera(entry);
    if (r.nResult == ADD_DROPPED) return;
    if (r.nResult == ADD_INSERTED) {
        ChangeView([&] { m_pListModel->RowInserted(r.nRow); });
        FlagsChanged();
    }
    ShowCount(m_cameras.Count());
    if (r.bSelectionCleared || m_pListModel->rowCount() == 0) ClearSelection();
    ObserveFound(r, entry);
}

void CZarvonDlg::OnSearchPrune() {
    const PruneResult r = m_cameras.Prune();
    if (!r.bDone) return;
    if (r.bSelectionCleared) ClearSelection();
    ChangeView([&] { ApplyPruneToView(r.vecChanges); });
    for (const RowChange& c : r.vecChanges)
        if (c.nKind != RowChange::kRefresh) FlagsChanged();
    ShowCount(m_cameras.Count());
    if (m_pListModel->rowCount() == 0) ClearSelection();
}

void CZarvonDlg::ApplyPruneToView(const std::vector<RowChange>& vecChanges) {
    if (vecChanges.size() <= kReloadChanges) {
        for (const RowChange& c : vecChanges) {
            if (c.nKind == RowChange::kInsert) m_pListModel->RowInserted(c.nRow);
            if (c.nKind == RowChange::kDelete) m_pListModel->RowRemoved(c.nRow);
            if (c.nKind == RowChange::kRefresh) m_pListModel->RowRefreshed(c.nRow);
        }
        return;
    }
    // Many rows at once (a fleet fell silent): one reload is far cheaper than thousands
    // of single removals.
    m_pListModel->Reload();
}

void CZarvonDlg::ChangeView(const std::function<void()>& change) {
    // The view moves its highlight to a neighbour when the highlighted row goes, and a
    // reload scrolls to the top; the camera list knows which camera stays selected.
    QScrollBar* bar = m_listCamera->verticalScrollBar();
    const int nScroll = bar->value();
    m_bSyncingView = true;
    change();
    SyncHighlight();
    m_bSyncingView = false;
    bar->setValue(nScroll);
}

void CZarvonDlg::SyncHighlight() {
    QItemSelectionModel* sel = m_listCamera->selectionModel();
    const int s = m_cameras.CurSel();
    if (s < 0 || s >= m_pListModel->rowCount()) {
        sel->clear();
        return;
    }
    const QModelIndex at = m_pListModel->index(s, 0);
    if (sel->isRowSelected(s, {}) && sel->currentIndex().row() == s) return;
    sel->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool CZarvonDlg::NetCardHasIPv4() const {
    if (m_nNetCard < 0 || size_t(m_nNetCard) >= m_vecNetCard.size()) return false;
    const std::wstring& ip = m_vecNetCard[size_t(m_nNetCard)].strIP;
    return !ip.empty() && ip != L"0.0.0.0";
}

void CZarvonDlg::ShowCount(int n) {
    // Without an address of its own the adapter cannot search; bound to no address, a
    // search would list the cameras of whichever network the system routes to.
    const bool bNoIPv4 = m_nNetCard >= 0 && !NetCardHasIPv4();
    m_lblCount->setText(QString::fromStdWString(bNoIPv4 ? LoadStrId(200) : CountText(n)));
    m_btnExport->setEnabled(n > 0);
}

void CZarvonDlg::ClearSelection() {
    m_cameras.ClearSelection();
    ShowCameraOnPages(nullptr);
    EnableCameraButtons(false);
    ChangeView([] {});
}

void CZarvonDlg::ShowCameraOnPages(const CameraEntry* pEntry) {
    CCameraPage* pages[3] = {m_pageGeneral, m_pageOthers, m_pageSmart};
    for (CCameraPage* p : pages)
        if (p) p->ShowCamera(pEntry);
}

void CZarvonDlg::EnableCameraButtons(bool bEnable) {
    m_btnOneKey->setEnabled(bEnable);
    m_btnApply->setEnabled(bEnable);
}

void CZarvonDlg::OnClickListCamera() {
    const QModelIndexList rows = m_listCamera->selectionModel()->selectedRows();
    int s = -1;
    for (const QModelIndex& i : rows)
        if (s < 0 || i.row() < s) s = i.row();
    const bool bSelected = m_cameras.Select(s);
    ShowCameraOnPages(bSelected ? &m_cameras.CurEntry() : nullptr);
    EnableCameraButtons(bSelected);
    ShowFlagNotice();
}

void CZarvonDlg::OnSelchangeNetCard() {
    const int i = m_cboNetCard->currentData().isValid() ? m_cboNetCard->currentData().toInt() : -1;
    if (i < 0 || size_t(i) >= m_vecNetCard.size()) return;
    // The running upgrade follows its camera through this adapter's list.
    if (!ConfirmStopUpgrade()) {
        m_cboNetCard->setCurrentIndex(m_cboNetCard->findData(m_nNetCard));
        return;
    }
    if (m_pageSmart) m_pageSmart->CancelJob();
    ShowNetCard(i);
    CancelWatch();
    StopSearch();
    m_cameras.Clear();
    ChangeView([this] { m_pListModel->Reload(); });
    ShowCount(0);
    ShowCameraOnPages(nullptr);
    EnableCameraButtons(false);
    if (NetCardHasIPv4()) StartSearch(m_vecNetCard[size_t(i)].strIP);
}

void CZarvonDlg::OnSelchangeLanguage() {
    const int nIndex = m_cboLanguage->currentData().toInt();
    SetLanguage(nIndex);
    UseToolkitLanguage(nIndex);
    ApplyCaptions();
    m_tab->update();
}

void CZarvonDlg::OnFind() {
    if (!m_cameras.TryLock()) return;
    if (m_updateThread.m_nThreadId)
        zv::PostThreadMessage(m_updateThread.m_nThreadId, WM_SEARCH_NOW, 0, 0);
    m_cameras.Unlock();
}

int CZarvonDlg::FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) {
    return m_cameras.FindCameraByMac(strMac, strIP, nPort);
}

bool CZarvonDlg::OnSysCommand(int nID) {
    if ((nID & 0xFFF0) != IDM_ABOUTBOX) return false;
    CAboutDlg dlg;
    dlg.exec();
    return true;
}

std::unique_ptr<QMenu> CZarvonDlg::MakeSystemMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const QString text = Str(101);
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
    HMENU hMenu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (!hMenu) return;
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

bool CZarvonDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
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
    if (child && !qobject_cast<QGroupBox*>(child) && !qobject_cast<QLabel*>(child)) return;
    std::unique_ptr<QMenu> menu = MakeSystemMenu();
    if (!menu->isEmpty()) menu->exec(e->globalPos());
#endif
}

bool CZarvonDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, e);
}
