/*
 * A child page that upgrades the selected camera's firmware online: ShowCamera records the entry
 * and fills in a remembered account, and OnUpgradeFirmware starts a CUpgradeJob with the typed
 * account. The job's ticks go into m_bridge and come back as WM_JOB_TICKS. Each tick adds or
 * replaces a line of the list-box log. A same-version question goes out through the bridge and is
 * answered by a question box. The close message, or CancelJob, drains the last ticks, stops the
 * job and enables the button again. m_bSettingFields keeps the page's own writes to the account
 * fields from counting as user edits.
 */
#include "win/win_api.h"
#include "win/smart_upgrade_page.h"

#include <algorithm>

#include "base/app_messages.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "app/dlg_upgrade_tables.h"
#include "app/login_model.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"

namespace {

enum : int { kIdIntro = 1065, kIdHint = 1066, kIdAccount = 1067, kIdPassword = 1068,
             kIdUpgrade = 1069, kIdLog = 1073 };
const COLORREF kBlue = RGB(0, 0, 255);

}  // namespace

// A job of the log kind, which also gets the host of the firmware catalogue.
CWinSmartPage::CWinSmartPage(IPrompts& prompts, std::string catalogueHost)
    : CWinDialog(kSmartUpgradeTemplate, kSmartUpgradeTemplate.controls),
      m_prompts(prompts),
      m_job(UpgradeJobKind::Log, std::move(catalogueHost)) {}

CWinSmartPage::~CWinSmartPage() {
    // Stopping is needed only while a job runs; StopUpgrade releases the bridge before stopping
    // the job.
    if (m_bBusy) StopUpgrade();
}

HWND CWinSmartPage::Create(HWND hParent) {
    DlgFrame frame;
    frame.dwStyle = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    frame.bCaption = false;
    return CWinDialog::Create(hParent, frame);
}

void CWinSmartPage::SetCameraSources(ICameraDirectory* pDirectory, CCredentialMemory* pCredentials) {
    m_pDirectory = pDirectory;
    m_pCredentials = pCredentials;
    // The account model and the job share the same credential memory.
    m_account.SetMemory(pCredentials);
}

void CWinSmartPage::OnInit() {
    m_bridge.SetWindow(m_hWnd, WM_SMART_UPGD_CLOSE);
    // EN_CHANGE fires during these writes; the flag keeps them from being treated as the user's
    // typing.
    m_bSettingFields = true;
    ::SetDlgItemTextW(m_hWnd, kIdAccount, CSmartAccountModel::Defaults().strUser.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdPassword, CSmartAccountModel::Defaults().strPwd.c_str());
    m_bSettingFields = false;
    SetCaptions();
    ::EnableWindow(Item(kIdUpgrade), FALSE);
}

void CWinSmartPage::SetCaptions() {
    SetTableCaptions();
    ::SetDlgItemTextW(m_hWnd, kIdIntro, (L"     " + LoadStrId(178)).c_str());
    ::SetDlgItemTextW(m_hWnd, kIdHint, (L"     " + LoadStrId(179)).c_str());
    // The new captions may wrap to a different number of lines, so the room is shared out again
    // after every caption change.
    LayoutTexts();
}

// The two texts share the room above the account frame as their lines need it: the
// table's even split cut the intro's last line in languages with long lines.
void CWinSmartPage::LayoutTexts() {
    HWND hIntro = Item(kIdIntro), hHint = Item(kIdHint);
    // The room is measured only once, from the template's positions before any move. It spans the
    // intro's top, left and right and the hint's bottom, converted from screen to page
    // coordinates. Measuring again after a move would shrink it.
    if (!m_bRoomKnown) {
        ::GetWindowRect(hIntro, &m_rcRoom);
        RECT rcHint{};
        ::GetWindowRect(hHint, &rcHint);
        m_rcRoom.bottom = rcHint.bottom;
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_rcRoom), 2);
        m_bRoomKnown = true;
    }
    const int nIntro = TextHeight(hIntro, m_rcRoom.right - m_rcRoom.left);
    // The intro gets its wrapped height, capped at the room, and the hint gets the rest. For a
    // room 100 high: an intro needing 40 leaves the hint 60, and one needing 130 takes all 100 and
    // leaves the hint 0.
    const int nTop = m_rcRoom.top + std::min(nIntro, int(m_rcRoom.bottom - m_rcRoom.top));
    const int w = m_rcRoom.right - m_rcRoom.left;
    ::MoveWindow(hIntro, m_rcRoom.left, m_rcRoom.top, w, nTop - m_rcRoom.top, TRUE);
    ::MoveWindow(hHint, m_rcRoom.left, nTop, w, std::max(0, int(m_rcRoom.bottom) - nTop), TRUE);
}

int CWinSmartPage::TextHeight(HWND hLabel, int nWidth) const {
    const std::wstring text = ItemText(::GetDlgCtrlID(hLabel));
    HDC hdc = ::GetDC(hLabel);
    HGDIOBJ old = ::SelectObject(hdc, HFONT(::SendMessageW(hLabel, WM_GETFONT, 0, 0)));
    // With DT_CALCRECT, DrawTextW only measures. It wraps at nWidth and lowers rc.bottom, so from
    // a top of 0 the bottom is the text's height.
    RECT rc{0, 0, nWidth, 0};
    ::DrawTextW(hdc, text.c_str(), int(text.size()), &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(hdc, old);
    ::ReleaseDC(hLabel, hdc);
    return rc.bottom;
}

void CWinSmartPage::ShowCamera(const CameraEntry* pEntry) {
    m_bHaveEntry = pEntry != nullptr;
    // The entry is copied, and with no camera it is cleared to an empty entry.
    m_entry = pEntry ? *pEntry : CameraEntry{};
    // During a job the button and the account fields are left alone; only m_entry changes.
    if (!m_bBusy) ::EnableWindow(Item(kIdUpgrade), m_bHaveEntry);
    if (!m_bBusy) ShowRememberedAccount();
}

void CWinSmartPage::ShowRememberedAccount() {
    const LoginFields shown{ItemText(kIdAccount), ItemText(kIdPassword)};
    const auto fields = m_account.CameraShown(m_bHaveEntry ? &m_entry : nullptr, shown);
    // When the account model returns nothing, the shown fields are kept as they are.
    if (!fields) return;
    m_bSettingFields = true;
    ::SetDlgItemTextW(m_hWnd, kIdAccount, fields->strUser.c_str());
    ::SetDlgItemTextW(m_hWnd, kIdPassword, fields->strPwd.c_str());
    m_bSettingFields = false;
}

void CWinSmartPage::OnUpgradeFirmware() {
    if (m_bBusy) return;
    ::SendMessageW(Item(kIdLog), LB_RESETCONTENT, 0, 0);
    const std::wstring account = TrimWide(ItemText(kIdAccount));
    const std::wstring password = TrimWide(ItemText(kIdPassword));
    m_job.SetDirectory(m_pDirectory);
    m_job.SetCredentialMemory(m_pCredentials);
    m_job.SetListener(this);
    m_bridge.Reset();
    const JobStart r = m_job.Start(m_entry, CUpgradeJob::OnlineTask(m_entry), account, password);
    // A failed start is logged with a time stamp, and the button stays enabled for another try.
    if (r != JobStart::Started) {
        AddLogLine(upg::LogTimeStamp() + m_job.StartFailureText(r), LogLineAction::Add);
        return;
    }
    m_bBusy = true;
    // Focus moves off the button before it is disabled, so it is not left on a disabled control.
    if (::GetFocus() == Item(kIdUpgrade)) ::SetFocus(Item(kIdLog));
    ::EnableWindow(Item(kIdUpgrade), FALSE);
}

void CWinSmartPage::StopUpgrade() {
    m_bridge.Release();
    m_job.Stop();
    m_bBusy = false;
}

void CWinSmartPage::CancelJob() {
    // The cancel line is added after the drained ticks, so it comes last in the log.
    if (!m_bBusy) return;
    OnClose();
    AddLogLine(upg::LogTimeStamp() + LoadStrId(189), LogLineAction::Add);
}

void CWinSmartPage::OnClose() {
    // The last ticks first: the log ends with the job's final line.
    for (const UpgradeTick& t : m_bridge.TakeTicks()) AddLogLine(t.strStamp + t.strText, t.line);
    StopUpgrade();
    // The button is enabled again only for an entry whose IP field is not blank after trimming.
    if (!TrimWide(zv::AnsiToWide(zv::FieldText(m_entry.params.szIP))).empty())
        ::EnableWindow(Item(kIdUpgrade), TRUE);
}

void CWinSmartPage::AddLogLine(const std::wstring& line, LogLineAction action) {
    // Keep leaves the log untouched, and Replace on an empty log adds the line instead.
    if (action == LogLineAction::Keep) return;
    HWND hLog = Item(kIdLog);
    const int n = int(::SendMessageW(hLog, LB_GETCOUNT, 0, 0));
    if (action == LogLineAction::Replace && n > 0) {
        ::SendMessageW(hLog, LB_DELETESTRING, WPARAM(n - 1), 0);
        ::SendMessageW(hLog, LB_INSERTSTRING, WPARAM(n - 1), LPARAM(line.c_str()));
    } else {
        ::SendMessageW(hLog, LB_ADDSTRING, 0, LPARAM(line.c_str()));
    }
    ::SendMessageW(hLog, LB_SETTOPINDEX, WPARAM(n), 0);
}

void CWinSmartPage::OnUpgradeTick(const UpgradeTick& tick) { m_bridge.PushTick(tick); }

// The job's question goes out through the bridge and is answered by the WM_JOB_QUESTION case
// below.
bool CWinSmartPage::OnSameVersion() { return m_bridge.Ask(); }

INT_PTR CWinSmartPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit();
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kIdUpgrade && HIWORD(wParam) == BN_CLICKED) OnUpgradeFirmware();
            // Typed by the user: the fields hold the user's own texts from now on.
            if ((LOWORD(wParam) == kIdAccount || LOWORD(wParam) == kIdPassword) &&
                HIWORD(wParam) == EN_CHANGE && !m_bSettingFields)
                m_account.UserEdited();
            return TRUE;
        case CJobBridge::WM_JOB_TICKS:
            for (const UpgradeTick& t : m_bridge.TakeTicks())
                AddLogLine(t.strStamp + t.strText, t.line);
            return TRUE;
        case CJobBridge::WM_JOB_QUESTION:
            // The answer to the question box is handed back through the bridge to the waiting job.
            m_bridge.Answer(m_prompts.Box(BoxKind::Question, LoadStrId(190)));
            return TRUE;
        case WM_SMART_UPGD_CLOSE:
            // When no job is running there is nothing to drain or stop.
            if (m_bBusy) OnClose();
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX: {
            // The hint and the log in blue.
            const int nId = ::GetDlgCtrlID(HWND(lParam));
            if (nId != kIdHint && nId != kIdLog) return FALSE;
            ::SetTextColor(HDC(wParam), kBlue);
            ::SetBkMode(HDC(wParam), TRANSPARENT);
            // The list box keeps its window background and the hint keeps the dialog's face
            // colour; only the text turns blue.
            return INT_PTR(::GetSysColorBrush(msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        default:
            return FALSE;
    }
}
