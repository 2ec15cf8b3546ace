#include "cli/upgrade_run.h"

#include <cstdio>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "cli/camera_text.h"
#include "cli/console_io.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"

int CConfirmOnce::Ask(const std::atomic<int32_t>& bAborted) {
    // The other jobs wait here while the first one asks, then take its answer.
    std::lock_guard<std::mutex> lk(m_mu);
    if (m_nAnswer >= 0) return m_nAnswer;
    std::fprintf(stderr, "%s [y/N] ", zv::WideToOem(LoadStrId(190)).c_str());
    std::fflush(stderr);
    std::string answer;
    if (!ReadLineUntil(answer, [&] { return StopSignal() != 0 || bAborted; }))
        return 1;  // end of input or an abort: no
    m_nAnswer = IsYesAnswer(answer) ? 0 : 1;
    return m_nAnswer;
}

CUpgradeRun::CUpgradeRun(CSearchSession& session, const UpgradeTarget& target,
                         CConfirmOnce& confirm, std::wstring strPrefix)
    : m_session(session),
      m_jobTarget(target),
      m_confirm(confirm),
      m_strPrefix(std::move(strPrefix)),
      m_bTerminal(StdoutIsTerminal()) {}

void CUpgradeRun::Start(const UpgradeTask& task) {
    m_upgrade.m_nStatus = UPG_STATUS_START;
    m_upgrade.m_task = task;
    m_upgrade.SetTarget(m_jobTarget);
    m_upgrade.m_pfnConfirm = &CUpgradeRun::ConfirmReinstall;
    m_upgrade.m_pConfirmUser = this;
    m_upgrade.ClearStop();
    m_upgrade.InitUpgradeThread();
    m_timer.m_pfnTimer = &CUpgradeRun::ProcessTimer;
    m_timer.m_pTimerUser = this;
    m_timer.InitTimer(this);
    m_timer.SwitchOn();
}

void CUpgradeRun::Stop() {
    m_timer.SwitchOff();
    m_timer.ReleaseTimer();
    m_timer.m_pfnTimer = nullptr;
    m_timer.m_pTimerUser = nullptr;
    m_upgrade.m_pfnConfirm = nullptr;
    m_upgrade.m_pConfirmUser = nullptr;
    m_upgrade.AbortRequest();
    m_upgrade.ReleaseUpgradeThread();
    std::lock_guard<std::mutex> lk(m_outMu);
    EndInPlaceLine();
}

std::wstring CUpgradeRun::FinalText() {
    std::lock_guard<std::mutex> lk(m_outMu);
    return m_strFinal;
}

std::wstring CUpgradeRun::Address() {
    std::lock_guard<std::mutex> lk(m_outMu);
    return zv::AnsiToWide(zv::FieldText(m_jobTarget.szHost));
}

int CUpgradeRun::ProcessTimer(void* user) { return static_cast<CUpgradeRun*>(user)->OnTimer(); }

// Worker thread: 0 goes on with the upgrade, 1 stops it (status 28).
int CUpgradeRun::ConfirmReinstall(void* user) {
    auto* self = static_cast<CUpgradeRun*>(user);
    return self->m_confirm.Ask(self->m_upgrade.m_bExit);
}

int CUpgradeRun::OnTimer() {
    int32_t t = m_upgrade.AddTick();
    int32_t s = m_upgrade.m_nStatus;
    RefreshTarget();
    upg::StatusTextSpec spec = upg::SmartStatusText(s);
    std::wstring text = spec.nStringId ? LoadStrId(spec.nStringId) : std::wstring();
    text = upg::FormatStatusText(spec, text, s, t, m_upgrade.SysVersion(), m_upgrade.LatestName());
    long long sent = -1;
    std::wstring progress = ProgressText(s, sent);
    AddLogLine(text, s, progress, sent);
    if (spec.bGoOn) return 0;
    {
        std::lock_guard<std::mutex> lk(m_outMu);
        m_strFinal = text;
    }
    m_nFinal = s;
    m_bFinished = true;
    return 1;
}

// A DHCP camera may come back from its restart at another address: follow its MAC
// through the live camera list.
void CUpgradeRun::RefreshTarget() {
    if (!m_jobTarget.bDhcp) return;
    std::wstring ip;
    int port = 0;
    if (!m_session.List().FindCameraByMac(zv::AnsiToWide(zv::FieldText(m_jobTarget.szMac)), ip,
                                          port))
        return;
    std::lock_guard<std::mutex> lk(m_outMu);
    if (upg::UpdateTargetAddress(m_jobTarget, ip, port)) m_upgrade.SetTarget(m_jobTarget);
}

// "sent/total bytes (P%)" while a file goes up, with the bytes sent; empty otherwise.
std::wstring CUpgradeRun::ProgressText(int32_t s, long long& sent) {
    if (s != UPG_STATUS_WEB_UPLOADING && s != UPG_STATUS_SYS_UPGRADING) return {};
    long long total = 0;
    m_upgrade.UploadProgress(sent, total);
    if (total <= 0) return {};
    return std::to_wstring(sent) + L"/" + std::to_wstring(total) + L" bytes (" +
           std::to_wstring(sent * 100 / total) + L"%)";
}

// One line per status; a counting status rewrites its line in place on a terminal,
// with the upload's progress after it. Elsewhere the progress goes to standard error
// as a plain line whenever it moved.
void CUpgradeRun::AddLogLine(const std::wstring& text, int32_t s, const std::wstring& progress,
                             long long sent) {
    std::lock_guard<std::mutex> lk(m_outMu);
    bool bInPlace = m_bTerminal && m_strPrefix.empty() && upg::IsCountingStatus(s);
    if (!progress.empty() && !bInPlace) {
        if (sent != m_nLastSent)
            std::fprintf(stderr, "%supload %s\n", zv::WideToOem(m_strPrefix).c_str(),
                         zv::WideToOem(progress).c_str());
        m_nLastSent = sent;
    }
    if (m_bHaveLine && s == m_nLastStatus && !bInPlace) return;
    if (s != m_nLastStatus) EndInPlaceLine();
    // Versions and firmware names come from the camera and the catalogue.
    std::wstring line = m_strPrefix + upg::LogTimeStamp() + TerminalSafe(text);
    std::string bytes = zv::WideToOem(line);
    if (bInPlace) {
        if (!progress.empty()) bytes += "  " + zv::WideToOem(progress);
        std::fprintf(stdout, "\r%s", bytes.c_str());
        m_bInPlaceOpen = true;
    } else {
        std::fprintf(stdout, "%s\n", bytes.c_str());
    }
    std::fflush(stdout);
    m_nLastStatus = s;
    m_bHaveLine = true;
}

void CUpgradeRun::EndInPlaceLine() {
    if (!m_bInPlaceOpen) return;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    m_bInPlaceOpen = false;
}
