/*
 * A firmware upgrade dialog for one camera: the user picks a .bin file and a web-UI or system
 * kind, and OnUpgrade starts a CUpgradeJob with the camera's entry and account. The job reports
 * through OnUpgradeTick into m_bridge, and the dialog drains those ticks on its bridge messages in
 * ShowTicks, which moves the per-mille progress bar and the status line. The final tick shows its
 * text in a box and ends the dialog. Run the dialog modal through Run, which also installs a
 * thread message filter that drops Enter and Escape. Every way out passes through End and
 * Shutdown, which stop the job once.
 */
#include "win/manual_upgrade_dlg.h"

#include <algorithm>

#include "app/dlg_upgrade_tables.h"
#include "app/login_model.h"
#include "app/main_texts.h"
#include "base/app_messages.h"
#include "i18n/string_table.h"

namespace {

enum : int { kIdWeb = 1059, kIdSystem = 1060, kIdFile = 1061, kIdBrowse = 1062, kIdStatus = 1064 };

// The path as the file calls take it: the ANSI code page, as the platform's 8-bit calls.
std::string AnsiPath(const std::wstring& s) {
    // The first call only measures. Because the length is given, no terminator is counted, so the
    // string's size is exactly n. An empty path or a failed conversion gives n <= 0 and an empty
    // result.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The progress bar draws no text of its own: its window text ("%1 of %2 bytes") is
// painted centred over the bar after the bar itself.
LRESULT CALLBACK BarWithText(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    // The default progress bar does not repaint when its text changes, so the text is stored and
    // the whole bar is invalidated to draw the new count.
    if (msg == WM_SETTEXT) {
        const LRESULT r = ::DefSubclassProc(h, msg, w, l);
        ::InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    if (msg != WM_PAINT && msg != WM_PRINTCLIENT) return ::DefSubclassProc(h, msg, w, l);
    // The bar is painted first and the text goes on top, so the fill never covers the text.
    const LRESULT r = ::DefSubclassProc(h, msg, w, l);
    wchar_t sz[128] = {};
    ::GetWindowTextW(h, sz, 128);
    // An empty text, as after OnInit, leaves the plain bar.
    if (!*sz) return r;
    // WM_PRINTCLIENT hands in the DC to draw on, in wParam, and the caller keeps ownership of it;
    // only a DC fetched here is released below.
    HDC hdc = msg == WM_PRINTCLIENT ? HDC(w) : ::GetDC(h);
    RECT rc{};
    ::GetClientRect(h, &rc);
    // The parent dialog's font is used, so the count matches the dialog's other texts.
    HGDIOBJ old = ::SelectObject(hdc, HFONT(::SendMessageW(::GetParent(h), WM_GETFONT, 0, 0)));
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(hdc, sz, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(hdc, old);
    if (msg != WM_PRINTCLIENT) ::ReleaseDC(h, hdc);
    return r;
}

// The dialog whose keys the message filter drops (one modal dialog at a time).
HWND g_hKeyDialog = nullptr;

// A captioned popup with a system menu, centred on its owner, shared by the modal and the modeless
// way of opening.
DlgFrame Frame() {
    DlgFrame frame;
    frame.dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    return frame;
}

}  // namespace

CWinManualUpgradeDlg::CWinManualUpgradeDlg(IPrompts& prompts, const CameraEntry& entry,
                                           std::wstring strUser, std::wstring strPwd)
    : CWinDialog(kManualUpgradeTemplate, kManualUpgradeTemplate.controls),
      m_prompts(prompts),
      m_entry(entry),
      m_strUser(std::move(strUser)),
      m_strPwd(std::move(strPwd)) {}

CWinManualUpgradeDlg::~CWinManualUpgradeDlg() { Shutdown(); }

void CWinManualUpgradeDlg::SetCameraSources(ICameraDirectory* pDirectory,
                                            CCredentialMemory* pCredentials) {
    m_pDirectory = pDirectory;
    m_pCredentials = pCredentials;
}

INT_PTR CWinManualUpgradeDlg::Run(HWND hOwner) {
    // This is set before RunModal, because WM_INITDIALOG arrives inside that call, and OnInit
    // reads the flag to decide on the hook.
    m_bModal = true;
    m_nResult = RunModal(hOwner, Frame());
    return m_nResult;
}

// m_bModal stays false here: no key hook is installed, and End hides the window instead of ending
// a loop.
HWND CWinManualUpgradeDlg::CreateModeless(HWND hOwner) { return Create(hOwner, Frame()); }

void CWinManualUpgradeDlg::OnInit() {
    // The bridge posts to this window. WM_MANUAL_UPGD_CLOSE is handled like a tick message and
    // drains whatever is left.
    m_bridge.SetWindow(m_hWnd, WM_MANUAL_UPGD_CLOSE);
    ::CheckRadioButton(m_hWnd, kIdWeb, kIdSystem, kIdWeb);
    ::SendMessageW(Item(kIdUploadBar), PBM_SETRANGE32, 0, 1000);
    ::SetWindowSubclass(Item(kIdUploadBar), &BarWithText, 0, 0);
    ::SetDlgItemTextW(m_hWnd, kIdStatus, L"");
    // The hook is per thread, and g_hKeyDialog is the only way the static KeyFilter knows which
    // dialog it serves, so only modal runs set them.
    if (m_bModal) {
        g_hKeyDialog = m_hWnd;
        m_hHook = ::SetWindowsHookExW(WH_MSGFILTER, &CWinManualUpgradeDlg::KeyFilter, nullptr,
                                      ::GetCurrentThreadId());
    }
}

// The modal loop asks before it dispatches: Enter and Escape would press OK or close.
LRESULT CALLBACK CWinManualUpgradeDlg::KeyFilter(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // A nonzero return from a WH_MSGFILTER hook tells the dialog manager the message is handled.
    // Only key-downs of Enter and Escape aimed at this dialog or its descendants are swallowed;
    // everything else is passed along the chain.
    if (nCode == MSGF_DIALOGBOX && g_hKeyDialog && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
        (msg->hwnd == g_hKeyDialog || ::IsChild(g_hKeyDialog, msg->hwnd)))
        return 1;
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

void CWinManualUpgradeDlg::OnBrowse() {
    std::wstring path;
    // The field changes only when the user confirms a file; a cancelled picker leaves the old
    // path.
    if (m_prompts.OpenFile({{L"Firmware(*.bin)", L"*.bin"}}, path))
        ::SetDlgItemTextW(m_hWnd, kIdFile, path.c_str());
}

void CWinManualUpgradeDlg::OnUpgrade() {
    // After Shutdown the bridge is released, so no new job may start either.
    if (m_job.Running() || m_bShutDown) return;  // one job per dialog
    ::SetDlgItemTextW(m_hWnd, kIdStatus, L"");
    const std::wstring path = TrimWide(ItemText(kIdFile));
    if (path.empty()) {
        m_prompts.Box(BoxKind::Information, LoadStrId(168));
        return;
    }
    // The sources and the listener are set again before every start, so the job always uses the
    // current ones.
    m_job.SetDirectory(m_pDirectory);
    m_job.SetCredentialMemory(m_pCredentials);
    m_job.SetListener(this);
    // Ticks left from an earlier job are cleared before the new one can push any.
    m_bridge.Reset();
    // m_nFirmwareKind 1 is the system radio button; any other value uploads as web UI.
    const UpgradeTask task = CUpgradeJob::FileTask(m_nFirmwareKind == 1, AnsiPath(path));
    const JobStart r = m_job.Start(m_entry, task, m_strUser, m_strPwd);
    // On failure the OK button stays enabled, so the user can correct the path and retry.
    if (r != JobStart::Started) {
        m_prompts.Box(BoxKind::Information, m_job.StartFailureText(r));
        return;
    }
    // Greyed, the button would hand the focus on to Exit, where a stray key aborts.
    ::SetFocus(Item(kIdFile));
    ::EnableWindow(Item(IDOK), FALSE);
}

void CWinManualUpgradeDlg::OnUpgradeTick(const UpgradeTick& tick) { m_bridge.PushTick(tick); }

void CWinManualUpgradeDlg::ShowTicks() {
    // The ticks are shown in the order they were pushed. A final tick ends the dialog, and any
    // tick queued behind it in the same batch is dropped.
    for (const UpgradeTick& t : m_bridge.TakeTicks()) {
        ShowProgress(t.nSent, t.nTotal);
        // A status text from a non-final tick stays until the next tick or the final box.
        if (!t.bFinal) {
            ::SetDlgItemTextW(m_hWnd, kIdStatus, t.strText.c_str());
            continue;
        }
        ::SetDlgItemTextW(m_hWnd, kIdStatus, L"");
        m_prompts.Box(BoxKind::Information, t.strText);
        // End runs Shutdown, so the bridge is released and the job stopped before the dialog
        // closes.
        End(IDOK);
        return;
    }
}

void CWinManualUpgradeDlg::ShowProgress(long long nSent, long long nTotal) {
    // The guard also keeps the division below from dividing by zero.
    if (nTotal <= 0) return;  // the status query runs, or the file did not open
    ::SendMessageW(Item(kIdUploadBar), PBM_SETPOS, WPARAM(std::min(nSent, nTotal) * 1000 / nTotal), 0);
    ::SetWindowTextW(Item(kIdUploadBar),
                     ArgText(213, {std::to_wstring(nSent), std::to_wstring(nTotal)}).c_str());
}

// The question is asked only while a job runs and has not finished. A "no" keeps the dialog open;
// no job, or a finished one, closes at once.
void CWinManualUpgradeDlg::OnCancel() {
    if (m_job.Running() && !m_job.Finished() && !m_prompts.Box(BoxKind::Question, LoadStrId(198)))
        return;
    End(IDCANCEL);
}

void CWinManualUpgradeDlg::Shutdown() {
    // This is reached from End and again from the destructor; the flag makes the second call do
    // nothing.
    if (m_bShutDown) return;
    m_bShutDown = true;
    // The bridge is released before the job is stopped. The flag also makes OnMessage ignore later
    // tick messages.
    m_bridge.Release();
    m_job.Stop();
}

void CWinManualUpgradeDlg::End(INT_PTR r) {
    // Every way of closing ends the job here, while the window still exists.
    Shutdown();
    // This is recorded for Result(), which is the only result a modeless dialog has.
    m_nResult = r;
    // The hook goes in every case, so a later modal dialog on this thread starts from a clean
    // filter.
    if (m_hHook) ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
    g_hKeyDialog = nullptr;
    // The modeless window is only hidden; CWinDialog's destructor destroys it.
    if (m_bModal)
        ::EndDialog(m_hWnd, r);
    else
        ::ShowWindow(m_hWnd, SW_HIDE);
}

INT_PTR CWinManualUpgradeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit();
            return TRUE;
        case WM_COMMAND:
            // Only button clicks act; other notifications, such as edit changes, are reported as
            // handled and ignored.
            if (HIWORD(wParam) != BN_CLICKED) return TRUE;
            // The radio buttons only record the kind; it is read when the upgrade starts.
            if (LOWORD(wParam) == kIdWeb) m_nFirmwareKind = 0;
            if (LOWORD(wParam) == kIdSystem) m_nFirmwareKind = 1;
            if (LOWORD(wParam) == kIdBrowse) OnBrowse();
            if (LOWORD(wParam) == IDOK) OnUpgrade();
            if (LOWORD(wParam) == IDCANCEL) OnCancel();
            return TRUE;
        case WM_CLOSE:
            // The caption's close box takes the same path as Cancel, including the question while
            // a job runs.
            OnCancel();
            return TRUE;
        case CJobBridge::WM_JOB_TICKS:
        case WM_MANUAL_UPGD_CLOSE:
            // After Shutdown the bridge has been released, so late messages are ignored.
            if (!m_bShutDown) ShowTicks();
            return TRUE;
        case WM_CTLCOLORSTATIC:
            // Only the status line gets the blue text; other statics fall back to the default
            // colours.
            if (::GetDlgCtrlID(HWND(lParam)) != kIdStatus) return FALSE;
            ::SetTextColor(HDC(wParam), RGB(0, 0, 255));
            ::SetBkMode(HDC(wParam), TRANSPARENT);
            return INT_PTR(::GetSysColorBrush(COLOR_BTNFACE));
        default:
            return FALSE;
    }
}
