// One upgrade job of the command line, run the way the smart upgrade page runs it: the
// engine's worker, a once-a-second timer that logs each status and follows a DHCP camera
// by its MAC through the live camera list, and the same-version question.
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "app/search_session.h"
#include "upgrade/delay_func.h"
#include "upgrade/upgrade_handle.h"
#include "upgrade/upgrade_target.h"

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

class CUpgradeRun {
public:
    // strPrefix starts every line (a batch names each line's camera); with a prefix the
    // counting lines are never rewritten in place.
    CUpgradeRun(CSearchSession& session, const UpgradeTarget& target, CConfirmOnce& confirm,
                std::wstring strPrefix = std::wstring());

    void Start(const UpgradeTask& task);
    // The order the pages stop a job in: timer first, then the worker.
    void Stop();

    bool Finished() const { return m_bFinished; }
    int32_t FinalStatus() const { return m_nFinal; }
    // The final status's text (without time stamp), and where the camera was last.
    std::wstring FinalText();
    std::wstring Address();

private:
    static int ProcessTimer(void* user);
    static int ConfirmReinstall(void* user);
    int OnTimer();
    void RefreshTarget();
    void AddLogLine(const std::wstring& text, int32_t s, const std::wstring& progress,
                    long long sent);
    std::wstring ProgressText(int32_t s, long long& sent);
    void EndInPlaceLine();

    CSearchSession& m_session;
    UpgradeTarget m_jobTarget;  // the timer thread's copy
    CConfirmOnce& m_confirm;
    const std::wstring m_strPrefix;
    const bool m_bTerminal;
    CUpgradeHandle m_upgrade;
    CDelayFunc m_timer;
    std::atomic<bool> m_bFinished{false};
    std::atomic<int32_t> m_nFinal{UPG_STATUS_START};

    std::mutex m_outMu;  // also guards m_strFinal and m_jobTarget's reads from outside
    std::wstring m_strFinal;
    int32_t m_nLastStatus = 0;
    bool m_bHaveLine = false;
    bool m_bInPlaceOpen = false;
    long long m_nLastSent = -1;
};
