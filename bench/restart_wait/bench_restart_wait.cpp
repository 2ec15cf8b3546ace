// bench_restart_wait: what N parallel upgrade jobs cost while their cameras restart.
// Each job is what a front end runs per camera: the maintenance engine's worker and a
// once-a-second timer that samples its progress. The simulated cameras take a firmware
// file, then stay silent and refuse connections far longer than the jobs wait.
//  1. the 45 s wait after the accepted upload, real time: CPU of the process over S s;
//  2. the status polling after it, reached at a faster clock, then measured in real time
//     over S s: cameras that refuse, then an address that became a name that does not
//     resolve (every attempt fails at once);
//  then each phase's abort: the time until every worker and timer has been joined.
// The cameras run in a child process, so the figures are the jobs' own.
// Run as root inside a network namespace:
//   unshare -n sh -c 'ip link set lo up; bench_restart_wait [N] [S]'
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/fixed_field.h"
#include "camsim/fleet.h"
#include "upgrade/delay_func.h"
#include "upgrade/upgrade_handle.h"
#include "upgrade/upgrade_target.h"
#include "web/web_servers.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Usage {
    double cpu;
    long wakeups;  // voluntary context switches
};

Usage Now() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6,
            r.ru_nvcsw};
}

struct Job {
    CUpgradeHandle handle{"127.0.9.1"};
    CDelayFunc timer;
    static int Tick(void* user) {
        static_cast<Job*>(user)->handle.AddTick();
        return 0;
    }
};

std::vector<std::unique_ptr<Job>> StartJobs(const std::vector<camsim::SimCamera>& cams,
                                            const std::string& file) {
    std::vector<std::unique_ptr<Job>> jobs;
    for (size_t i = 0; i < cams.size(); ++i) {
        auto job = std::make_unique<Job>();
        CameraEntry e{};
        e.params = camsim::ParamsOf(cams[i]);
        UpgradeTarget target{};
        upg::FillUpgradeTarget(target, e, L"admin", L"123456");
        UpgradeTask task{};
        task.bSysFirmware = 1;
        task.nCheckMode = UPG_CHECK_NONE;
        task.nSysMethod = UPG_SYS_UPLOAD;
        zv::CopyToField(task.szSysFile, file);
        job->handle.m_task = task;
        job->handle.SetTarget(target);
        job->handle.m_nStatus = UPG_STATUS_START;
        job->handle.ClearStop();
        job->timer.m_pfnTimer = &Job::Tick;
        job->timer.m_pTimerUser = job.get();
        if (!job->handle.InitUpgradeThread() || !job->timer.InitTimer(job.get())) {
            std::printf("cannot start job %zu\n", i);
            std::exit(1);
        }
        job->timer.SwitchOn();
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Waits until every job is in its restart wait or has ended (a camera that failed under
// the load); returns how many wait.
size_t WaitAllRebooting(const std::vector<std::unique_ptr<Job>>& jobs) {
    auto until = Clock::now() + std::chrono::seconds(120);
    for (;;) {
        size_t waiting = 0, settled = 0;
        for (const auto& j : jobs) {
            bool rebooting = j->handle.m_nStatus == UPG_STATUS_SYS_REBOOTING;
            waiting += rebooting;
            settled += rebooting || !j->handle.IsJobRunning();
        }
        if (settled == jobs.size() || Clock::now() >= until) return waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Measure(const char* what, size_t n, double seconds) {
    if (n == 0) {
        std::printf("no job reached the restart wait\n");
        std::exit(1);
    }
    Usage u0 = Now();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    Usage u1 = Now();
    std::printf("  %-44s %7.2f %% of one core, %8.0f wake-ups/s (%zu jobs waiting)\n", what,
                100.0 * (u1.cpu - u0.cpu) / wall, (u1.wakeups - u0.wakeups) / wall, n);
}

void StopAll(std::vector<std::unique_ptr<Job>>& jobs) {
    auto t0 = Clock::now();
    for (auto& j : jobs) {
        j->timer.SwitchOff();
        j->handle.AbortRequest();
    }
    for (auto& j : jobs) {
        j->timer.ReleaseTimer();
        j->handle.ReleaseUpgradeThread();
    }
    std::printf("  abort and join of all jobs: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    jobs.clear();
}

// The simulated cameras of the three phases, each phase its own, served by a child process
// until the pipe from this one closes.
std::vector<camsim::SimCamera> Cameras(size_t n, size_t first) {
    std::vector<camsim::SimCamera> cams = camsim::MakeFleet(n, "123456", first);
    for (camsim::SimCamera& c : cams) {
        c.dhcp = 0;
        c.restartMs = 3600 * 1000;  // silent and refusing for the whole benchmark
    }
    return cams;
}

pid_t ServeCameras(size_t n, int& writeEnd) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        camsim::Fleet fleet;
        for (size_t first : {size_t{0}, n, 2 * n})
            for (const camsim::SimCamera& c : Cameras(n, first)) fleet.Add(c);
        camsim::WebServers web(fleet);
        if (!web.Start()) _exit(1);
        char c;
        while (read(fds[0], &c, 1) > 0) {
        }
        web.Stop();
        _exit(0);
    }
    close(fds[0]);
    writeEnd = fds[1];
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    int keep = -1;
    pid_t child = ServeCameras(n, keep);
    char file[] = "/tmp/zarvon-bench-fw-XXXXXX";
    close(mkstemp(file));
    std::ofstream(file) << std::string(4096, 'f');
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the servers start

    std::printf("%zu parallel upgrade jobs, cameras restarting (silent, refusing):\n", n);
    auto jobs = StartJobs(Cameras(n, 0), file);
    Measure("in the 45 s wait after the upload:", WaitAllRebooting(jobs), seconds);
    StopAll(jobs);

    // The 45 s pass 9 times faster (the waits take their length from the clock when
    // they begin); then real time again for the status polling. The cameras refuse (each
    // attempt runs into the transport's connect wait), or their address became a name
    // that does not resolve (each attempt fails at once).
    for (bool unresolvable : {false, true}) {
        zv::SetTimeScale(9);
        jobs = StartJobs(Cameras(n, unresolvable ? 2 * n : n), file);
        const size_t waiting = WaitAllRebooting(jobs);
        if (unresolvable)
            for (auto& j : jobs) {
                UpgradeTarget t = j->handle.Target();
                zv::CopyToField(t.szHost, "camera.invalid");
                j->handle.SetTarget(t);
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(45000 / 9 + 500));
        zv::SetTimeScale(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Measure(unresolvable ? "polling a name that does not resolve:"
                             : "polling a camera that refuses (90 s wait):",
                waiting, seconds);
        StopAll(jobs);
    }
    close(keep);
    int status = 0;
    waitpid(child, &status, 0);
    std::remove(file);
    return 0;
}
