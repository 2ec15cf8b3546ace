// What the main window tells about its cameras beyond the rows: the misplaced-camera
// flags, and the status line, which follows the last accepted settings change until the
// camera shows the sent settings (or the wait is over), says why a selected camera is
// flagged, and tells of a search that cannot work.
#include <cstring>

#include "app/main_presenter.h"
#include "app/main_texts.h"
#include "base/clock.h"
#include "i18n/string_table.h"

namespace {

// During a flood of replies the drains rarely find the inbox empty; the flags are then
// brought up to date at this pace instead of after every slice.
constexpr uint64_t kFlagsEveryMs = 500;

}  // namespace

void CMainPresenter::SetNotice(std::function<std::wstring()> text, Notice kind, bool bWarning) {
    m_nNotice = text ? kind : Notice::None;
    m_noticeText = std::move(text);
    m_bNoticeWarning = bWarning;
    ShowNotice();
}

void CMainPresenter::ShowNotice() {
    m_view.ShowStatus(m_noticeText ? m_noticeText() : std::wstring(), m_bNoticeWarning);
}

void CMainPresenter::ShowFlagNotice() {
    // A settings change being watched, its outcome or a fault of the search stays until
    // the next one; the user's own pick of a flagged camera replaces the first two.
    if (m_nNotice == Notice::Fault) return;
    const int nSel = Cameras().CurSel();
    const CameraFlags flags =
        nSel >= 0 && size_t(nSel) < m_vecFlags.size() ? m_vecFlags[size_t(nSel)] : CameraFlags{};
    const bool bDevice = nSel >= 0 && nSel < Cameras().Count() && IsDeviceRow(Cameras().CurEntry());
    if (bDevice) {
        // Why the camera commands are off, and the row's flags after it.
        const bool bFlagged = !FlagText(flags).empty();
        SetNotice(
            [flags, bFlagged] {
                return LoadStrId(462) + (bFlagged ? L" " + FlagLine(flags) : std::wstring());
            },
            Notice::Flag, bFlagged);
    } else if (!FlagText(flags).empty())
        SetNotice([flags] { return FlagLine(flags); }, Notice::Flag, true);
    else if (m_nNotice == Notice::Flag)
        SetNotice({}, Notice::None, false);
}

void CMainPresenter::RefreshFlagsIfDue() {
    if (!m_bFlagsDirty) return;
    if (m_session.Pending() > 0 && zv::TickCount64() - m_nFlagsMs < kFlagsEveryMs) return;
    RefreshFlags();
}

void CMainPresenter::RefreshFlags() {
    m_bFlagsDirty = false;
    m_nFlagsMs = zv::TickCount64();
    m_vecFlags = FlagCameras(Cameras().Cameras(), ShownNetCard());
    m_view.ShowFlags(m_vecFlags);
    if (m_nNotice == Notice::Flag || m_nNotice == Notice::None) ShowFlagNotice();
}

void CMainPresenter::OnSettingsAccepted() {
    if (!m_bSentPending) return;
    m_bSentPending = false;
    m_credentials.Remember(MacText(m_sentParams.byMacAddr), m_strSentUser, m_strSentPwd);
    m_verify.Start(m_sentParams, zv::TickCount64());
    m_view.RunTicks(true);
    const std::wstring mac = m_verify.MacTextOf();
    SetNotice([mac] { return ArgText(201, {mac}); }, Notice::Watch, false);
}

void CMainPresenter::ObserveFound(const AddResult& r, const CameraEntry& entry) {
    if (r.nResult == ADD_DROPPED || !m_verify.Active() || !m_verify.Observe(entry)) return;
    StopWatch();
    // The camera stays the selected one at the row it answers from now, unless the user
    // picked another camera meanwhile.
    const int nSel = Cameras().CurSel();
    const bool bOurs =
        nSel < 0 || std::memcmp(Cameras().CurEntry().params.byMacAddr, entry.params.byMacAddr,
                                sizeof entry.params.byMacAddr) == 0;
    if (bOurs && r.nRow >= 0 && r.nRow < Cameras().Count() && Cameras().Select(r.nRow)) {
        ShowCamera(&Cameras().CurEntry());
        m_view.EnableCameraCommands(true);
        m_view.Highlight(r.nRow, true);
    }
    const std::wstring where = m_verify.SeenIP() + L":" + std::to_wstring(m_verify.SeenPort());
    const std::wstring mac = m_verify.MacTextOf();
    SetNotice([mac, where] { return ArgText(202, {mac, where}); }, Notice::Watch, false);
}

void CMainPresenter::Tick(uint64_t nNowMs) {
    if (m_bClosed || !m_verify.Expired(nNowMs)) return;
    StopWatch();
    const std::wstring mac = m_verify.MacTextOf();
    SetNotice(
        [mac] {
            return ArgText(203, {mac, std::to_wstring(kVerifyMs / 1000)});
        },
        Notice::Watch, true);
}

void CMainPresenter::CancelWatch() {
    if (m_verify.Active()) SetNotice({}, Notice::None, false);
    StopWatch();
    m_bSentPending = false;
}

void CMainPresenter::StopWatch() {
    if (m_verify.Active()) m_view.RunTicks(false);
    m_verify.Stop();
}
