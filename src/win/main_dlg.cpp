#include "win/win_api.h"
#include "win/main_dlg.h"

#include <commctrl.h>

#include "app/dlg_main_tables.h"
#include "app/dlg_page_tables.h"
#include "base/clock.h"
#include "i18n/string_table.h"
#include "win/about_dlg.h"

namespace {

constexpr int kPageTexts[3] = {130, 131, 160};

RECT DuRect(HWND hDlg, int x, int y, int cx, int cy) {
    RECT rc{x, y, x + cx, y + cy};
    ::MapDialogRect(hDlg, &rc);
    return rc;
}

}  // namespace

CWinMainDlg::CWinMainDlg(IPrompts* pPrompts, IAdapterSource* pSource, std::string catalogueHost)
    : CWinDialog(kMainDlgTemplate, kMainDlgTemplate.controls),
      m_prompts(pPrompts ? *pPrompts : m_winPrompts),
      m_pSource(pSource),
      m_general(m_prompts),
      m_smart(m_prompts, std::move(catalogueHost)) {
    m_onManualUpgrade = [this](const CameraEntry& e) { ManualUpgrade(e); };
}

CWinMainDlg::~CWinMainDlg() {
    OnDestroy();
}

HWND CWinMainDlg::Create(bool bQuitOnDestroy) {
    m_bQuitOnDestroy = bQuitOnDestroy;
    DlgFrame frame;
    // Not WS_CLIPCHILDREN: the group boxes are transparent, the dialog paints under them.
    frame.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER;
    frame.cyExtra = kStatusRowDu;
    if (!CWinDialog::Create(nullptr, frame)) return nullptr;
    m_winPrompts.SetOwner(m_hWnd);
    ::ShowWindow(m_hWnd, SW_SHOW);
    WarmUpList();
    m_presenter->Open();
    FlushView(true);
    return m_hWnd;
}

void CWinMainDlg::OnInit() {
    CreatePages();
    GrowForPages();
    InitList();
    m_nameFont.Apply(m_hWnd, List());
    m_nameFont.Apply(m_hWnd, m_general.Item(kIdGenName));
    InitLanguages();
    AppendSystemMenuItem();
    ShowPage(0);
    m_presenter = std::make_unique<CMainPresenter>(*this, m_pages, m_prompts, m_dispatcher, m_pSource);
    m_pDirectory = std::make_unique<CCameraListDirectory>(m_presenter->Cameras());
    m_smart.SetCameraSources(m_pDirectory.get(), &m_presenter->Credentials());
    m_others.m_onManualUpgrade = [this](const CameraEntry& e) {
        if (m_onManualUpgrade) m_onManualUpgrade(e);
    };
    FlushView(true);  // the window opens showing what the presenter said, not a turn later
}

void CWinMainDlg::CreatePages() {
    m_general.Create(m_hWnd);
    m_others.Create(m_hWnd);
    m_smart.Create(m_hWnd);
    // The status line under the template's controls.
    HWND hStatus = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0,
                                     m_hWnd, HMENU(INT_PTR(kIdStatusLine)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hStatus, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
    HWND hTab = Tab();
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring text = LoadStrId(kPageTexts[i]);
        item.pszText = text.data();
        ::SendMessageW(hTab, TCM_INSERTITEMW, WPARAM(i), LPARAM(&item));
    }
}

// The pages are laid out in their own (smaller) font: the camera panel grows until the
// tab control's display area holds them.
void CWinMainDlg::GrowForPages() {
    RECT page{};
    ::GetWindowRect(m_general.Hwnd(), &page);
    RECT need{0, 0, page.right - page.left, page.bottom - page.top};
    ::SendMessageW(Tab(), TCM_ADJUSTRECT, TRUE, LPARAM(&need));
    const int cxNeed = need.right - need.left, cyNeed = need.bottom - need.top;
    const DlgControl& tab = *FindControl(kMainDlgTemplate.controls, 1022);
    int dx = 0, dy = 0;
    while (dx < 400) {
        const RECT rc = DuRect(m_hWnd, 0, 0, tab.cx + dx, 1);
        if (rc.right >= cxNeed) break;
        ++dx;
    }
    while (dy < 400) {
        const RECT rc = DuRect(m_hWnd, 0, 0, 1, tab.cy + dy);
        if (rc.bottom >= cyNeed) break;
        ++dy;
    }
    PlaceControls(dx, dy);
}

void CWinMainDlg::PlaceControls(int dx, int dy) {
    m_dx = dx;
    m_dy = dy;
    for (const DlgControl& c : MainDlgLayout(dx, dy)) {
        RECT rc = DuRect(m_hWnd, c.x, c.y, c.cx, c.cy);
        ::SetWindowPos(Item(c.nId), nullptr, rc.left, rc.top, rc.right - rc.left,
                       rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const RECT st = DuRect(m_hWnd, 8, kMainDlgTemplate.cy + dy - 1,
                           kMainDlgTemplate.cx + dx - 16, kStatusRowDu - 2);
    ::SetWindowPos(Item(kIdStatusLine), nullptr, st.left, st.top, st.right - st.left,
                   st.bottom - st.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client = DuRect(m_hWnd, 0, 0, kMainDlgTemplate.cx + dx,
                         kMainDlgTemplate.cy + kStatusRowDu + dy);
    ::AdjustWindowRectEx(&client, DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlacePages();
}

void CWinMainDlg::PlacePages() {
    HWND hTab = Tab();
    RECT rc{};
    ::GetWindowRect(hTab, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::SendMessageW(hTab, TCM_ADJUSTRECT, FALSE, LPARAM(&rc));
    // Just above the tab control in the Z order: the frame under them, the rest over them.
    HWND hAbove = ::GetWindow(hTab, GW_HWNDPREV);
    for (HWND hPage : {m_general.Hwnd(), m_others.Hwnd(), m_smart.Hwnd()})
        ::SetWindowPos(hPage, hAbove ? hAbove : HWND_TOP, rc.left, rc.top, rc.right - rc.left,
                       rc.bottom - rc.top, SWP_NOACTIVATE);
}

void CWinMainDlg::InitList() {
    HWND hList = List();
    ListView_SetExtendedListViewStyle(hList, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                 LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
    // The columns fit beside the vertical scroll bar a full list shows: no horizontal
    // bar for a few pixels (nor its drawing, costly under Wine, at every count change).
    RECT rc{};
    ::GetClientRect(hList, &rc);
    const int w = (rc.right - rc.left - ::GetSystemMetrics(SM_CXVSCROLL) - 2) / 4;
    const int widths[4] = {w - 22, w + 16, w + 26, w - 20};
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = widths[i];
        std::wstring text = LoadStrId(111 + i);
        col.pszText = text.data();
        ::SendMessageW(hList, LVM_INSERTCOLUMNW, WPARAM(i), LPARAM(&col));
    }
}

void CWinMainDlg::InitLanguages() {
    HWND hCbo = Item(1000);
    for (int i = 0; i < kLanguageCount; ++i)
        ::SendMessageW(hCbo, CB_ADDSTRING, 0, LPARAM(LanguageLabel(i)));
    const int n = GetLanguage();
    ::SendMessageW(hCbo, CB_SETCURSEL, WPARAM(n >= 0 && n < kLanguageCount ? n : 0), 0);
}

void CWinMainDlg::AppendSystemMenuItem() {
    const std::wstring text = LoadStrId(101);
    HMENU hMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (text.empty() || !hMenu) return;
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

int CWinMainDlg::ShownPage() const { return int(::SendMessageW(Tab(), TCM_GETCURSEL, 0, 0)); }

void CWinMainDlg::ShowPage(int nPage) {
    const HWND pages[3] = {m_general.Hwnd(), m_others.Hwnd(), m_smart.Hwnd()};
    for (int i = 0; i < 3; ++i) ::ShowWindow(pages[i], i == nPage ? SW_SHOW : SW_HIDE);
}

void CWinMainDlg::SetCaptions(const std::wstring& strTitle) {
    ::SetWindowTextW(m_hWnd, strTitle.c_str());
    for (const DlgControl& c : Controls())
        if (c.nCaption && c.nId != 1019) ::SetDlgItemTextW(m_hWnd, c.nId, LoadStrId(c.nCaption).c_str());
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT;
        std::wstring text = LoadStrId(111 + i);
        col.pszText = text.data();
        ::SendMessageW(List(), LVM_SETCOLUMNW, WPARAM(i), LPARAM(&col));
    }
    for (int i = 0; i < 3; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        std::wstring text = LoadStrId(kPageTexts[i]);
        item.pszText = text.data();
        ::SendMessageW(Tab(), TCM_SETITEMW, WPARAM(i), LPARAM(&item));
    }
    if (HMENU hMenu = ::GetSystemMenu(m_hWnd, FALSE))
        ::ModifyMenuW(hMenu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_ABOUTBOX,
                      LoadStrId(101).c_str());
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWinMainDlg::ShowAdapters(const std::vector<std::wstring>& vecNames, int nSel) {
    HWND hCbo = Item(1008);
    ::SendMessageW(hCbo, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& s : vecNames) ::SendMessageW(hCbo, CB_ADDSTRING, 0, LPARAM(s.c_str()));
    ::SendMessageW(hCbo, CB_SETCURSEL, WPARAM(nSel), 0);
}

void CWinMainDlg::ShowAddresses(const std::array<std::wstring, 5>& texts) {
    for (int k = 0; k < 5; ++k) ::SetDlgItemTextW(m_hWnd, 1003 + k, texts[size_t(k)].c_str());
}

// Said once per camera while a fleet arrives: the label follows once per turn of the
// message loop (each text set is a trip to the window server under Wine).
void CWinMainDlg::ShowCount(const std::wstring& strText, bool bExportEnabled) {
    m_strCount = strText;
    m_bExportEnabled = bExportEnabled;
    m_bCountDirty = true;
    RequestFlush();
}

void CWinMainDlg::RequestFlush() {
    if (m_bFlushPending || !m_hWnd) return;
    m_bFlushPending = ::PostMessageW(m_hWnd, WM_VIEW_FLUSH, 0, 0) != 0;
    if (!m_bFlushPending) FlushView(true);  // no queue to post to: at once
}

// While replies are still queued the count follows at most every kCountEveryMs: the
// list view's count change costs milliseconds under Wine whatever the change (measured
// 7-60 ms at 4,000-6,000 rows while a burst arrived), so a flush per drain slice kept the
// UI thread from draining and the inbox overflowed. A timer catches up after the burst.
bool CWinMainDlg::CountDue() {
    const uint64_t now = zv::TickCount64();
    if (m_presenter->Session().Pending() == 0 || now - m_nCountMs >= kCountEveryMs) {
        m_nCountMs = now;
        return true;
    }
    ::SetTimer(m_hWnd, kFlushTimer, UINT(kCountEveryMs - (now - m_nCountMs)), nullptr);
    return false;
}

void CWinMainDlg::FlushView(bool bNow) {
    m_bFlushPending = false;
    if (!m_presenter || (!m_bRowsDirty && !m_bCountDirty)) return;
    if (!bNow && !CountDue()) return;
    ::KillTimer(m_hWnd, kFlushTimer);
    if (m_bCountDirty) {
        m_bCountDirty = false;
        ::SetDlgItemTextW(m_hWnd, 1019, m_strCount.c_str());
        ::EnableWindow(Item(1018), m_bExportEnabled);
    }
    if (!m_bRowsDirty) return;
    m_bRowsDirty = false;
    // A virtual list reads its rows when it draws: the count is all it keeps. The
    // presenter says which row stays highlighted.
    const int nRows = int(m_presenter->Cameras().Rows().size());
    m_bSyncing = true;
    if (nRows != m_nRows) SetListCount(nRows);
    ::InvalidateRect(List(), nullptr, FALSE);
    m_bSyncing = false;
    // Asking the control for its highlight walks every row: only when it moves.
    if (m_nFlushHighlight != m_nShownRow) Highlight(m_nFlushHighlight, false);
}

// Under Wine a count change draws the list's scroll bars at once, several times over
// (10-20 ms a call with thousands of rows, whatever the change). With the dialog's visible
// bit off for the call it costs about 1 ms, and the bars are drawn once, with the list's
// next paint. Not WM_SETREDRAW: turning drawing off that way drops every child's pending
// paint.
void CWinMainDlg::SetListCount(int nRows) {
    m_nRows = nRows;
    HWND hList = List();
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    const bool bDrawn = (style & WS_VISIBLE) != 0;
    if (bDrawn) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style & ~LONG_PTR(WS_VISIBLE));
    ::SendMessageW(hList, LVM_SETITEMCOUNT, WPARAM(nRows), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (!bDrawn) return;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    ::RedrawWindow(hList, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

// The first rows the list draws cost about 10 ms more than any later ones under Wine,
// whatever their text: paid while the window opens, with a stand-in row drawn into a
// bitmap (nothing shows on the screen), not when the first cameras arrive.
void CWinMainDlg::WarmUpList() {
    HWND hList = List();
    RECT rc{};
    ::GetClientRect(hList, &rc);
    HDC hdcList = ::GetDC(hList);
    HDC hdc = ::CreateCompatibleDC(hdcList);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcList, rc.right, rc.bottom);
    HGDIOBJ old = ::SelectObject(hdc, hbm);
    m_bWarmUp = true;
    SetListCount(1);
    ::SendMessageW(hList, WM_PRINTCLIENT, WPARAM(hdc), PRF_CLIENT | PRF_ERASEBKGND);
    SetListCount(0);
    m_bWarmUp = false;
    ::SelectObject(hdc, old);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);
    ::ReleaseDC(hList, hdcList);
}

void CWinMainDlg::RunTicks(bool bRun) {
    if (m_bDestroyed || !m_hWnd) return;
    if (bRun)
        ::SetTimer(m_hWnd, kTickTimer, CMainPresenter::kTickMs, nullptr);
    else
        ::KillTimer(m_hWnd, kTickTimer);
}

void CWinMainDlg::EnableCameraCommands(bool bEnable) {
    ::EnableWindow(Item(1021), bEnable);
    ::EnableWindow(Item(IDOK), bEnable);
}

void CWinMainDlg::ChangeRows(const std::vector<RowChange>&, bool, int nHighlight) {
    m_nFlushHighlight = nHighlight;
    m_bRowsDirty = true;
    RequestFlush();
}

void CWinMainDlg::Highlight(int nRow, bool bScroll) {
    if (m_bRowsDirty) FlushView(true);  // the row must exist in the control first
    HWND hList = List();
    m_bSyncing = true;
    const int nNow = int(::SendMessageW(hList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (nRow < 0 || nRow >= m_nRows) {
        ListView_SetItemState(hList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    } else if (nNow != nRow) {
        ListView_SetItemState(hList, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(hList, nRow, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_bSyncing = false;
    m_nShownRow = nRow >= 0 && nRow < m_nRows ? nRow : -1;
    if (bScroll && nRow >= 0 && nRow < m_nRows) ListView_EnsureVisible(hList, nRow, FALSE);
}

// The flags are by row, as the presenter's rows are: the list may still show fewer rows
// (its count follows in the next flush), and a row it draws reads its flag by index.
void CWinMainDlg::ShowFlags(const std::vector<CameraFlags>& vecFlags) {
    if (vecFlags == m_vecFlags) return;
    m_vecFlags = vecFlags;
    ::InvalidateRect(List(), nullptr, FALSE);
}

bool CWinMainDlg::Flagged(int nRow) const {
    if (nRow < 0 || size_t(nRow) >= m_vecFlags.size()) return false;
    const CameraFlags& f = m_vecFlags[size_t(nRow)];
    return f.bOutsideSubnet || f.bAddressConflict;
}

void CWinMainDlg::ShowStatus(const std::wstring& strText, bool bWarning) {
    if (strText == m_strStatus && bWarning == m_bWarning) return;  // said again at each flag pass
    m_strStatus = strText;
    m_bWarning = bWarning;
    ::SetDlgItemTextW(m_hWnd, kIdStatusLine, strText.c_str());
}
