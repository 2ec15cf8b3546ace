/*
 * Runs a batch of upgrade jobs with a bounded number in flight, and prints one result line per job
 * once all have ended or a stop signal arrives. Jobs start in list order. Each ended run is
 * collected into the Outcome at its job's index, so the report keeps the input order whatever
 * order the runs end in. Jobs for cameras that the search never listed are skipped and reported as
 * not found.
 */
#include "cli/batch_upgrade.h"

#include <cstdio>
#include <memory>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"

namespace {

// The result of one job. bRan false together with empty strText means the job neither finished nor
// failed to start, and that reports as aborted.
struct Outcome {
    bool bRan = false;
    int32_t nStatus = UPG_STATUS_START;
    std::wstring strText;
    std::wstring strIP;
};

}  // namespace

int RunBatch(CSearchSession& session, std::vector<BatchJob>& jobs, int nParallel,
             CConfirmOnce& confirm, const std::wstring& strUser, const std::wstring& strPwd) {
    std::vector<Outcome> outcomes(jobs.size());
    std::vector<std::pair<size_t, std::unique_ptr<CUpgradeRun>>> running;
    size_t next = 0;
    // Ends Pump early once any run has finished or a stop was signalled, so a free slot is
    // refilled without waiting out the full second.
    auto anyFinished = [&] {
        for (const auto& r : running)
            if (r.second->Finished()) return true;
        return StopSignal() != 0;
    };
    auto collect = [&](size_t i, CUpgradeRun& run) {
        run.Stop();
        outcomes[i].bRan = run.Finished();
        outcomes[i].nStatus = run.FinalStatus();
        outcomes[i].strText = run.FinalText();
        outcomes[i].strIP = run.Address();
    };
    while (StopSignal() == 0 && (next < jobs.size() || !running.empty())) {
        while (static_cast<int>(running.size()) < nParallel && next < jobs.size()) {
            size_t i = next++;
            // An unfound job takes no slot; the loop simply moves on to the next job.
            if (!jobs[i].bFound) continue;
            auto run = std::make_unique<CUpgradeRun>(session, confirm, jobs[i].strMac + L" ");
            const JobStart r = run->Start(jobs[i].entry, jobs[i].task, strUser, strPwd);
            if (r != JobStart::Started) {
                outcomes[i].strText = run->StartFailureText(r);  // nothing was sent
                continue;
            }
            running.emplace_back(i, std::move(run));
        }
        // The search keeps running: the camera list stays live for the DHCP follow.
        session.Pump(1000, anyFinished);
        for (auto it = running.begin(); it != running.end();) {
            if (!it->second->Finished()) {
                ++it;
                continue;
            }
            collect(it->first, *it->second);
            it = running.erase(it);
        }
    }
    for (auto& r : running) collect(r.first, *r.second);  // interrupted: abort the rest

    // A camera the search never listed exits 3, as with one camera; a job that ran and
    // failed is the graver news and exits 1.
    bool bFailed = false, bMissing = false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Outcome& o = outcomes[i];
        // The address the run reported wins; otherwise the one from the search listing is used.
        std::wstring ip =
            o.strIP.empty() ? zv::AnsiToWide(zv::FieldText(jobs[i].entry.params.szIP)) : o.strIP;
        std::wstring result = !jobs[i].bFound                ? L"not found"
                              : !o.bRan && o.strText.empty() ? L"aborted"
                                                             : o.strText;
        if (!jobs[i].bFound) ip = L"-";
        if (!jobs[i].bFound)
            bMissing = true;
        else if (!o.bRan || o.nStatus != UPG_STATUS_DONE)
            bFailed = true;
        std::printf("%s\n", zv::WideToOem(jobs[i].strMac + L" " + ip + L" " + result).c_str());
    }
    std::fflush(stdout);
    return bFailed ? EXIT_FAILED : bMissing ? EXIT_NOT_FOUND : EXIT_DONE;
}
