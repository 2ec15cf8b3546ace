/*
 * Implements the upgrade subcommand: it registers the options, checks that they name the cameras
 * and exactly one firmware source, and reads the account. One MAC finds that camera and drives a
 * single CUpgradeRun, pumping the search so the camera list stays live. Several MACs, or --all,
 * search once, build one BatchJob per camera and hand them to RunBatch. A CStopWake wakes any pump
 * on a stop request, and both paths then report the abort with EXIT_FAILED.
 */
#include "cli/upgrade_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <vector>

#include "app/search_session.h"
#include "app/upgrade_job.h"
#include "base/clock.h"
#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "cli/batch_upgrade.h"
#include "cli/cli_common.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"
#include "cli/upgrade_run.h"
#include "i18n/string_table.h"
#include "netinfo/net_card_info.h"
#include "upgrade/upgrade_target.h"

namespace {

constexpr size_t kMaxFilePath = 255;  // what an upload request's path field holds

int CheckJobArgs(const UpgradeCommandArgs& a, std::vector<std::wstring>& macs) {
    // True both when neither MACs nor --all were given and when both were, so exactly one way of
    // naming the cameras passes.
    if (a.vecMacs.empty() == !a.bAll) {
        PrintError("give one or more MACs, or --all");
        return EXIT_USAGE;
    }
    for (const std::string& m : a.vecMacs) {
        std::wstring mac;
        // Each MAC is normalised before it is kept, so macs holds the given cameras in argument
        // order.
        if (!NormaliseMac(m, mac)) {
            PrintError("MAC must look like 00:1A:2B:3C:4D:5E, not \"" + m + "\"");
            return EXIT_USAGE;
        }
        macs.push_back(mac);
    }
    // Counted here as well as by the parser's excludes, because excludes alone would let a command
    // with no source through.
    int kinds =
        (a.bOnline ? 1 : 0) + (a.strWebFile.empty() ? 0 : 1) + (a.strSysFile.empty() ? 0 : 1);
    if (kinds != 1) {
        PrintError("give exactly one of --online, --web FILE, --system FILE");
        return EXIT_USAGE;
    }
    for (const std::string* f : {&a.strWebFile, &a.strSysFile})
        if (f->size() > kMaxFilePath) {
            PrintError("the firmware file's path is longer than " + std::to_string(kMaxFilePath) +
                       " bytes");
            return EXIT_USAGE;
        }
    return EXIT_DONE;
}

UpgradeTask MakeTask(const UpgradeCommandArgs& a, const CameraEntry& entry) {
    if (a.bOnline) return CUpgradeJob::OnlineTask(entry);
    // After CheckJobArgs exactly one file is set, so a non-empty system path means a system
    // upload; otherwise the web file is used.
    const bool bSystem = !a.strSysFile.empty();
    return CUpgradeJob::FileTask(bSystem, bSystem ? a.strSysFile : a.strWebFile);
}

}  // namespace

CLI::App* AddUpgradeCommand(CLI::App& app, UpgradeCommandArgs& args) {
    CLI::App* cmd =
        app.add_subcommand("upgrade", "upgrade a camera's firmware online or from a file");
    cmd->add_option("MAC", args.vecMacs, "the cameras' MACs, e.g. 00:1A:2B:3C:4D:5E");
    cmd->add_flag("--all", args.bAll, "every camera the search lists");
    cmd->add_option("--parallel", args.nParallel,
                    "with several cameras: this many jobs at once (default 4)")
        ->check(CLI::Range(1, 256));
    cmd->add_option("--adapter", args.adapter.nAdapter, "index in the adapter list (default 0)");
    cmd->add_option("--bind", args.adapter.strBind, "bind to this IPv4 address instead");
    cmd->add_option("--user", args.strUser, "camera account (default admin)");
    cmd->add_flag("--password-stdin", args.bPasswordStdin,
                  "read the password from the first line of standard input "
                  "(else ZARVON_PASSWORD, else a prompt)");
    cmd->add_option("--seconds", args.dSeconds,
                    "how long to look for the cameras (default 5; --all searches this long)")
        ->check(CLI::Range(0.0, 86400.0));
    CLI::Option* online = cmd->add_flag("--online", args.bOnline,
                                        "fetch the newest system firmware from the catalogue");
    CLI::Option* web =
        cmd->add_option("--web", args.strWebFile, "upload this web UI firmware file");
    CLI::Option* sys =
        cmd->add_option("--system", args.strSysFile, "upload this system firmware file");
    online->excludes(web)->excludes(sys);
    web->excludes(sys);
    cmd->add_flag("--yes", args.bYes, "reinstall the newest version without asking");
    // For tests: every wait and time-out runs this many times faster.
    cmd->add_option("--time-scale", args.dTimeScale)->group("")->check(CLI::Range(1.0, 10000.0));
    cmd->footer(
        "Exactly one of --online, --web FILE and --system FILE is required. Give one or more "
        "MACs, or --all.");
    return cmd;
}

namespace {

// One camera: the job with its page-like log.
int RunSingle(CSearchSession& session, const CameraEntry& entry, const UpgradeTask& task,
              const std::wstring& user, const std::wstring& pwd, bool bYes) {
    CConfirmOnce confirm(bYes);
    CUpgradeRun run(session, confirm);
    const JobStart r = run.Start(entry, task, user, pwd);
    if (r != JobStart::Started) {
        PrintError(run.StartFailureText(r));
        return EXIT_FAILED;
    }
    // The search keeps running so that the camera list stays live for the DHCP follow.
    // A stop signal aborts the job the way closing the page does, then says so.
    while (!run.Finished() && StopSignal() == 0) session.Pump(1000, [&] { return run.Finished(); });
    // Read before Stop: the loop leaves with an unfinished run only when a stop request came, and
    // Stop then writes the cut job's last log line.
    bool bAborted = !run.Finished();
    run.Stop();
    if (bAborted)
        return ReportStop("upgrade aborted; the camera may be left in the middle of an upgrade");
    return run.FinalStatus() == UPG_STATUS_DONE ? EXIT_DONE : EXIT_FAILED;
}

// The cameras of the batch: every listed one (--all, after a search of the full time),
// or the given MACs (searching until all answered or the time is up).
std::vector<CameraEntry> FindBatch(CSearchSession& session, const UpgradeCommandArgs& args,
                                   const std::vector<std::wstring>& macs,
                                   std::vector<bool>& found) {
    std::vector<CameraEntry> out(macs.size());
    found.assign(macs.size(), false);
    if (args.bAll) {
        // With --all the search always runs its full time, because there is no list of cameras to
        // wait for.
        session.Pump(Millis(args.dSeconds));
        // One job per camera: a camera listed on several rows is still one camera, at the
        // address it answered from last.
        out.clear();
        std::vector<std::wstring> seen;
        for (const CameraEntry& e : session.List().Cameras()) {
            if (IsDeviceRow(e)) continue;  // another maker's device: no firmware of ours
            const std::wstring mac = MacText(e.params.byMacAddr);
            // Only the first row for each MAC text makes a job; later rows with the same MAC are
            // skipped.
            if (std::find(seen.begin(), seen.end(), mac) != seen.end()) continue;
            seen.push_back(mac);
            CameraEntry latest = e;
            session.LatestEntry(mac, latest);
            out.push_back(latest);
        }
        found.assign(out.size(), true);
        return out;
    }
    // Looks up each MAC that is still missing and reports whether all of them are found. A found
    // camera is not looked up again, so its entry stays as it was first found.
    auto all = [&] {
        for (size_t i = 0; i < macs.size(); ++i)
            if (!found[i]) found[i] = session.LatestEntry(macs[i], out[i]);
        return std::find(found.begin(), found.end(), false) == found.end();
    };
    session.Pump(Millis(args.dSeconds), all);
    // Called once more after the pump so that found and out reflect the list as it stands when the
    // wait ended.
    all();
    return out;
}

}  // namespace

int RunUpgradeCommand(const UpgradeCommandArgs& args) {
    std::vector<std::wstring> macs;
    if (int rc = CheckJobArgs(args, macs)) return rc;
    BoundAdapter bound;
    if (int rc = ResolveAdapter(args.adapter, bound)) return rc;
    std::string pwd, error;
    if (!ReadPassword(args.bPasswordStdin, pwd, error)) {
        PrintError(error);
        return EXIT_USAGE;
    }
    if (args.dTimeScale > 1) zv::SetTimeScale(args.dTimeScale);
    std::wstring user = zv::AnsiToWide(args.strUser), wpwd = zv::AnsiToWide(pwd);

    {
        // A throwaway target is filled, with an empty entry, only to learn whether the account and
        // the password fit, before any search starts.
        UpgradeTarget check{};
        if (!upg::FillUpgradeTarget(check, CameraEntry{}, user, wpwd)) {
            PrintError("the account or the password is longer than 63 bytes");
            return EXIT_USAGE;
        }
    }

    CSearchSession session;
    // Declared after session so it is destroyed first; after its destructor returns, no stop
    // request can reach a session that is gone.
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    // One MAC without --all takes the single-camera path with its in-place log; the batch path
    // handles every other case.
    if (macs.size() == 1 && !args.bAll) {
        CameraEntry entry{};
        if (int rc = FindCamera(session, bound, args.dSeconds, macs[0], entry)) return rc;
        return RunSingle(session, entry, MakeTask(args, entry), user, wpwd, args.bYes);
    }

    if (int rc = StartSearch(session, bound)) return rc;
    std::vector<bool> found;
    std::vector<CameraEntry> cams = FindBatch(session, args, macs, found);
    std::vector<BatchJob> jobs(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) {
        // With --all the MAC comes from the camera's own row; otherwise the normalised argument is
        // kept, even for a camera that was not found.
        jobs[i].strMac = args.bAll ? MacText(cams[i].params.byMacAddr) : macs[i];
        jobs[i].bFound = found[i];
        jobs[i].entry = cams[i];
        // A camera that was not found gets no task; its job carries bFound false instead.
        if (found[i]) jobs[i].task = MakeTask(args, cams[i]);
    }
    // Only --all can reach this with no jobs, because two or more MACs always make as many jobs.
    if (jobs.empty()) {
        PrintError(L"no camera found on " + bound.strBindIP);
        return EXIT_NOT_FOUND;
    }
    CConfirmOnce confirm(args.bYes);
    int rc = RunBatch(session, jobs, args.nParallel, confirm, user, wpwd);
    if (StopSignal() != 0)
        return ReportStop("upgrade aborted; cameras may be left in the middle of an upgrade");
    return rc;
}
