#include "cli_runner.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// In a forked child: becomes zarvon-cli with exactly these arguments and environment.
[[noreturn]] void ExecCli(const std::vector<std::string>& args,
                          const std::vector<std::string>& env) {
    std::vector<char*> argv{const_cast<char*>(ZARVON_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(ZARVON_CLI, argv.data(), envp.data());
    _exit(127);
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& strStdin) {
    CliRun run;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        ExecCli(args, env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    if (!strStdin.empty()) (void)!write(in[1], strStdin.data(), strStdin.size());
    close(in[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.strOut, &run.strErr};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

namespace {

// Runs zarvon-cli on a pseudo-terminal; onPrompt runs once strPrompt has appeared. After
// the child ended, bEcho tells whether the terminal echoes again.
CliRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& strPrompt, const std::function<void(int, pid_t)>& onPrompt,
                     bool& bEcho) {
    CliRun run;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) ExecCli(args, env);
    bool bPrompted = false;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20000) <= 0) {
            kill(pid, SIGKILL);  // the child hangs: end it, and the test sees signal 9
            break;
        }
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        run.strOut.append(buf, static_cast<size_t>(n));
        if (!bPrompted && run.strOut.find(strPrompt) != std::string::npos) {
            onPrompt(master, pid);
            bPrompted = true;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    termios t{};
    bEcho = tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) != 0;
    close(master);
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& strPrompt, const std::string& strTyped) {
    bool bEcho = false;
    return RunOnTerminal(
        args, env, strPrompt,
        [&](int master, pid_t) { (void)!write(master, strTyped.data(), strTyped.size()); }, bEcho);
}

CliRun RunCliOnTerminalSignalled(const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, const std::string& strPrompt,
                                 int nSignal, bool& bEchoAfter) {
    return RunOnTerminal(
        args, env, strPrompt, [&](int, pid_t pid) { kill(pid, nSignal); }, bEchoAfter);
}

namespace {

// Whether the terminal behind master echoes now.
bool Echoes(int master) {
    termios t{};
    return tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

// The state letter of process pid ('T' when stopped), 0 when it is gone.
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {  // 20 s
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

// In the forked child: a session with the pseudo-terminal slave as its terminal, led by a
// stand-in shell that runs zarvon-cli as the foreground job in a process group of its
// own, as a shell with job control does, and exits with the job's status.
[[noreturn]] void RunAsForegroundJob(int slave, const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(slave, getpid());
        signal(SIGTTOU, SIG_DFL);
        for (int fd : {0, 1, 2}) dup2(slave, fd);
        close(slave);
        ExecCli(args, env);
    }
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

CliRun RunCliSuspendedAtPrompt(const std::vector<std::string>& args,
                               const std::vector<std::string>& env, const std::string& strPrompt,
                               const std::string& strTyped, JobStopEcho& echo) {
    CliRun run;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
    termios shellModes{};
    tcgetattr(slave, &shellModes);
    pid_t leader = fork();
    if (leader == 0) {
        close(master);
        RunAsForegroundJob(slave, args, env);
    }
    close(slave);
    int stage = 0;
    pid_t job = 0;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20000) <= 0) break;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        run.strOut.append(buf, static_cast<size_t>(n));
        size_t prompts = 0;
        for (size_t at = run.strOut.find(strPrompt); at != std::string::npos;
             at = run.strOut.find(strPrompt, at + 1))
            ++prompts;
        if (stage == 0 && prompts == 1) {
            // Ctrl+Z, then what the shell sees while the job is stopped; the shell then
            // takes the terminal back with its own modes (echo on) and resumes the job (fg).
            job = tcgetpgrp(master);
            kill(-job, SIGTSTP);
            echo.bStopped = WaitUntil([&] { return ProcessState(job) == 'T'; });
            echo.bWhileStopped = Echoes(master);
            tcsetattr(master, TCSANOW, &shellModes);
            kill(-job, SIGCONT);
            stage = 1;
        } else if (stage == 1 && prompts == 2) {
            echo.bAfterResume = Echoes(master);
            (void)!write(master, strTyped.data(), strTyped.size());
            stage = 2;
        }
    }
    if (job > 0) kill(-job, SIGKILL);  // a job still waiting for its password ends here
    int status = 0;
    waitpid(leader, &status, 0);
    close(master);
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
