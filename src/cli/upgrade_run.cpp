#include "cli/upgrade_run.h"

#include <cstdio>

#include "base/text_conv.h"
#include "cli/camera_text.h"
#include "cli/console_io.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"

namespace {

// "sent/total bytes (P%)" of the upload.
std::wstring ProgressText(const UpgradeTick& t) {
    return std::to_wstring(t.nSent) + L"/" + std::to_wstring(t.nTotal) + L" bytes (" +
           std::to_wstring(t.nSent * 100 / t.nTotal) + L"%)";
}

}  // namespace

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

CUpgradeRun::CUpgradeRun(CSearchSession& session, CConfirmOnce& confirm, std::wstring strPrefix)
    : m_directory(session.List()),
      m_confirm(confirm),
      m_strPrefix(std::move(strPrefix)),
      m_bTerminal(StdoutIsTerminal()) {
    // The search keeps running while the job does: the list it follows a DHCP camera in.
    m_job.SetDirectory(&m_directory);
    m_job.SetListener(this);
}

CUpgradeRun::~CUpgradeRun() { Stop(); }

JobStart CUpgradeRun::Start(const CameraEntry& entry, const UpgradeTask& task,
                            const std::wstring& strUser, const std::wstring& strPwd) {
    return m_job.Start(entry, task, strUser, strPwd);
}

// A job stopped before its end gets its last log line here (the timer that writes the
// others is already off): how it ended, never a status that reads as running.
void CUpgradeRun::Stop() {
    const bool bCut = m_job.Running() && !m_job.Finished();
    m_job.Stop();
    std::lock_guard<std::mutex> lk(m_outMu);
    EndInPlaceLine();
    if (!bCut) return;
    std::fprintf(
        stdout, "%s\n",
        zv::WideToOem(m_strPrefix + upg::LogTimeStamp() + TerminalSafe(m_job.FinalText())).c_str());
    std::fflush(stdout);
}

// Worker thread: true goes on with the upgrade.
bool CUpgradeRun::OnSameVersion() { return m_confirm.Ask(m_job.Handle().m_bExit) == 0; }

// Timer thread. A counting status rewrites its line in place on a terminal, with the
// upload's progress after it; elsewhere each status is one line and the progress goes to
// standard error as a plain line whenever it moved.
void CUpgradeRun::OnUpgradeTick(const UpgradeTick& tick) {
    std::lock_guard<std::mutex> lk(m_outMu);
    const bool bInPlace = m_bTerminal && m_strPrefix.empty() && upg::IsCountingStatus(tick.nStatus);
    PrintProgress(tick, bInPlace);
    if (tick.line == LogLineAction::Keep || (tick.line == LogLineAction::Replace && !bInPlace))
        return;
    if (tick.line == LogLineAction::Add) EndInPlaceLine();
    // Versions and firmware names come from the camera and the catalogue.
    std::string bytes = zv::WideToOem(m_strPrefix + tick.strStamp + TerminalSafe(tick.strText));
    if (bInPlace) {
        if (tick.bUploading) bytes += "  " + zv::WideToOem(ProgressText(tick));
        std::fprintf(stdout, "\r%s", bytes.c_str());
        m_bInPlaceOpen = true;
    } else {
        std::fprintf(stdout, "%s\n", bytes.c_str());
    }
    std::fflush(stdout);
}

void CUpgradeRun::PrintProgress(const UpgradeTick& tick, bool bInPlace) {
    if (!tick.bUploading || bInPlace) return;
    if (tick.nSent != m_nLastSent)
        std::fprintf(stderr, "%supload %s\n", zv::WideToOem(m_strPrefix).c_str(),
                     zv::WideToOem(ProgressText(tick)).c_str());
    m_nLastSent = tick.nSent;
}

void CUpgradeRun::EndInPlaceLine() {
    if (!m_bInPlaceOpen) return;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    m_bInPlaceOpen = false;
}
