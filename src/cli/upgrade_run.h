// One upgrade job of the command line: the application layer's job driver, with its
// ticks written as the smart upgrade page's log (one line per status, a counting line
// rewritten in place on a terminal) and the same-version question asked at the prompt.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "app/search_session.h"
#include "app/upgrade_job.h"

// The same-version question, asked once however many jobs reach it; --yes answers it.
class CConfirmOnce {
public:
    explicit CConfirmOnce(bool bYes) : m_nAnswer(bYes ? 0 : -1) {}
    // 0 goes on with the upgrade, 1 stops it. bAborted is polled while waiting for input.
    int Ask(const std::atomic<int32_t>& bAborted);

private:
    std::mutex m_mu;
    int m_nAnswer;  // -1 not asked yet
};

class CUpgradeRun : private IUpgradeJobListener {
public:
    // strPrefix starts every line (a batch names each line's camera); with a prefix the
    // counting lines are never rewritten in place.
    CUpgradeRun(CSearchSession& session, CConfirmOnce& confirm,
                std::wstring strPrefix = std::wstring());
    ~CUpgradeRun() override;

    // Started, or why nothing was sent (StartFailureText says it).
    JobStart Start(const CameraEntry& entry, const UpgradeTask& task, const std::wstring& strUser,
                   const std::wstring& strPwd);
    void Stop();

    bool Finished() const { return m_job.Finished(); }
    int32_t FinalStatus() const { return m_job.FinalStatus(); }
    std::wstring FinalText() { return m_job.FinalText(); }
    std::wstring Address() { return m_job.Address(); }
    std::wstring StartFailureText(JobStart r) const { return m_job.StartFailureText(r); }

private:
    void OnUpgradeTick(const UpgradeTick& tick) override;
    bool OnSameVersion() override;
    void PrintProgress(const UpgradeTick& tick, bool bInPlace);
    void EndInPlaceLine();

    CCameraListDirectory m_directory;
    CConfirmOnce& m_confirm;
    const std::wstring m_strPrefix;
    const bool m_bTerminal;
    CUpgradeJob m_job{UpgradeJobKind::Log};

    std::mutex m_outMu;
    bool m_bInPlaceOpen = false;
    long long m_nLastSent = -1;
};
