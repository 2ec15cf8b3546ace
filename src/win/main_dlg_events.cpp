// The main window's messages: the controls' notifications and commands, the list's
// drawing, the timer, the system menu and closing.
#include "win/win_api.h"
#include <commctrl.h>

#include "base/clock.h"
#include "i18n/string_table.h"
#include "win/about_dlg.h"
#include "win/main_dlg.h"
#include "win/manual_upgrade_dlg.h"

INT_PTR CWinMainDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        // A dialog procedure hands a notification's result back through DWLP_MSGRESULT and returns
        // TRUE so the dialog manager reads it; the list's custom draw flags come back this way.
        case WM_NOTIFY:
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT,
                                OnNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam));
            return TRUE;
        case WM_ROW_SETTLED:
            OnRowSettled();
            return TRUE;
        case WM_VIEW_FLUSH:
            // Posted by RequestFlush; without bNow the count may wait on CountDue while replies
            // are still queued, and the flush timer then forces the deferred flush.
            FlushView();
            return TRUE;
        case WM_TIMER:
            if (wParam == kTickTimer && m_presenter) m_presenter->Tick(zv::TickCount64());
            if (wParam == kFlushTimer) FlushView(true);
            return TRUE;
        case WM_SYSCOMMAND:
            // The low four bits of a system command belong to the system, so they are masked off;
            // any other command returns FALSE for default handling.
            if ((wParam & 0xFFF0) != IDM_ABOUTBOX) return FALSE;
            CWinAboutDlg().Run(m_hWnd);
            return TRUE;
        case WM_CTLCOLORSTATIC:
            // Only the status line, and only while it shows a warning, gets dark red text on the
            // button-face brush returned here.
            if (HWND(lParam) != Item(kIdStatusLine) || !m_bWarning) return FALSE;
            ::SetTextColor(HDC(wParam), RGB(176, 0, 0));
            ::SetBkMode(HDC(wParam), TRANSPARENT);
            return INT_PTR(::GetSysColorBrush(COLOR_BTNFACE));
        case WM_CLOSE:
            OnClose();
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            // FALSE lets default handling go on; the destructor calls OnDestroy again, and
            // m_bDestroyed turns that second call into nothing.
            return FALSE;
        default:
            return FALSE;
    }
}

void CWinMainDlg::OnCommand(int nId, int nCode) {
    // Commands that arrive before OnInit has made the presenter are dropped.
    if (!m_presenter) return;
    if (nCode == CBN_SELCHANGE) {
        if (nId == 1008)
            m_presenter->OnAdapterChanged(int(::SendMessageW(Item(1008), CB_GETCURSEL, 0, 0)));
        if (nId == 1000) OnLanguage();
        return;
    }
    if (nCode != BN_CLICKED) return;
    switch (nId) {
        case 1020:
            return m_presenter->OnFind();
        case IDOK:
            return m_presenter->OnApply();
        case IDCANCEL:
            return OnClose();
        case 1021:
            return m_presenter->OnOneKeySet();
        case 1018:
            return m_presenter->OnExport();
        default:
            return;
    }
}

void CWinMainDlg::OnLanguage() {
    const int n = int(::SendMessageW(Item(1000), CB_GETCURSEL, 0, 0));
    // The platform's own texts (the file dialogs, message box buttons) follow as well.
    ::SetThreadUILanguage(LANGID(LanguageIdOfIndex(n)));
    m_presenter->OnLanguageChanged(n);
}

LRESULT CWinMainDlg::OnNotify(const NMHDR& hdr, LPARAM lParam) {
    // The tab control has already changed its selection; ShowPage shows the page at that index and
    // hides the other two.
    if (hdr.idFrom == 1022 && hdr.code == TCN_SELCHANGE) {
        ShowPage(ShownPage());
        return 0;
    }
    if (hdr.idFrom != 1017) return 0;
    switch (hdr.code) {
        case LVN_GETDISPINFOW:
            OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return 0;
        case NM_CUSTOMDRAW:
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        case LVN_ITEMCHANGED: {
            const auto& nm = *reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Only a change of the selected bit counts; changes made by Highlight or FlushView run
            // with m_bSyncing set and are not reported, and m_bRowPending keeps a single
            // WM_ROW_SETTLED queued.
            const bool bSelChange = (nm.uChanged & LVIF_STATE) &&
                                    ((nm.uOldState ^ nm.uNewState) & LVIS_SELECTED);
            // A move of the highlight comes as a deselect and a select: the presenter
            // hears the row once both are done.
            if (bSelChange && !m_bSyncing && !m_bRowPending) {
                m_bRowPending = true;
                ::PostMessageW(m_hWnd, WM_ROW_SETTLED, 0, 0);
            }
            return 0;
        }
        case NM_DBLCLK: {
            const auto& nm = *reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (nm.iItem >= 0) m_presenter->OnOpenWebPage(nm.iItem);
            return 0;
        }
        default:
            return 0;
    }
}

void CWinMainDlg::OnRowSettled() {
    m_bRowPending = false;
    // The selection is read from the control once the queued changes are done; it is -1 when
    // nothing is selected.
    m_nShownRow = int(::SendMessageW(List(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (m_presenter) m_presenter->OnRowSelected(m_nShownRow);
}

void CWinMainDlg::OnGetDispInfo(NMLVDISPINFOW& di) {
    if (!(di.item.mask & LVIF_TEXT) || !m_presenter) return;
    if (m_bWarmUp && di.item.cchTextMax > 1) {
        lstrcpynW(di.item.pszText, L"0", di.item.cchTextMax);
        return;
    }
    const auto& rows = m_presenter->Cameras().Rows();
    const int r = di.item.iItem;
    if (r < 0 || size_t(r) >= rows.size() || di.item.cchTextMax <= 0) return;
    const CameraRow& row = rows[size_t(r)];
    const std::wstring* texts[4] = {&row.strMode, &row.strName, &row.strIP, &row.strPort};
    // Subitems map to mode, name, address and port; the & 3 keeps the index inside the array, so
    // subitem 5 would read the name.
    const std::wstring& s = *texts[di.item.iSubItem & 3];
    lstrcpynW(di.item.pszText, s.c_str(), di.item.cchTextMax);
}

// Flagged rows in a soft amber, their address in dark red; the selection's colours
// cover both.
LRESULT CWinMainDlg::OnCustomDraw(NMLVCUSTOMDRAW& cd) {
    switch (cd.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return Flagged(int(cd.nmcd.dwItemSpec)) ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            cd.clrTextBk = kFlagTint;
            // Column 2 is the address, drawn in kFlagText; CDRF_NEWFONT makes the control use the
            // changed colours.
            cd.clrText = cd.iSubItem == 2 ? kFlagText : ::GetSysColor(COLOR_WINDOWTEXT);
            return CDRF_NEWFONT;
        default:
            return CDRF_DODEFAULT;
    }
}

void CWinMainDlg::OnClose() {
    // ConfirmClose may refuse and leave the window open; without a presenter the window goes at
    // once.
    if (m_presenter && !m_presenter->ConfirmClose()) return;
    ::DestroyWindow(m_hWnd);
}

void CWinMainDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kTickTimer);
        ::KillTimer(m_hWnd, kFlushTimer);
    }
    // The timers are killed before the dispatcher and presenter shut down, so no further tick
    // reaches the closed presenter.
    m_dispatcher.Shut();
    if (m_presenter) m_presenter->Close();
    // Each page stops its own job as it goes.
    m_smart.CancelJob();
    // Only a window made by Create(true) ends the message loop.
    if (m_bQuitOnDestroy) ::PostQuitMessage(0);
}

bool CWinMainDlg::PreTranslate(MSG& msg) {
    if (!m_hWnd) return false;
    const bool bOurs = msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd);
    if (!bOurs) return false;
    // Enter and Escape would otherwise reach IsDialogMessage and press the default or cancel
    // button; both the key-down and the character are swallowed.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE))
        return true;
    return ::IsDialogMessageW(m_hWnd, &msg) != FALSE;
}

void CWinMainDlg::ManualUpgrade(const CameraEntry& entry) {
    std::wstring strUser, strPwd;
    // The login prompt starts from the credentials recalled for this camera; a cancelled login
    // ends here, before the upgrade dialog opens.
    m_presenter->Credentials().Recall(MacText(entry.params.byMacAddr), strUser, strPwd);
    if (!m_prompts.Login(strUser, strPwd)) return;
    CWinManualUpgradeDlg dlg(m_prompts, entry, strUser, strPwd);
    dlg.SetCameraSources(m_pDirectory.get(), &m_presenter->Credentials());
    dlg.Run(m_hWnd);
}
