#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/console_io.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"

namespace {

termios g_saved{};
termios g_quiet{};
const char* g_pPrompt = "";

constexpr int kJobStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Runs from a signal handler too: tcsetattr is async-signal-safe.
void RestoreEcho() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved); }

void OnJobStop(int nSignal);

void HandleJobStops(void (*pfnHandler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = pfnHandler;
    sa.sa_flags = SA_RESTART;  // the read of the password goes on after a resume
    sigemptyset(&sa.sa_mask);
    for (int s : kJobStopSignals) sigaction(s, &sa, nullptr);
}

// Ctrl+Z at the prompt: the shell gets its terminal back with echo on, and the process
// stops. Once resumed (fg), echo goes off again before the prompt shows anew, so the
// rest of the password never appears on the screen.
void OnJobStop(int nSignal) {
    const int nErrno = errno;
    RestoreEcho();
    (void)!write(STDERR_FILENO, "\n", 1);
    signal(nSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(nSignal);  // stops here until SIGCONT
    HandleJobStops(OnJobStop);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet);
    (void)!write(STDERR_FILENO, g_pPrompt, strlen(g_pPrompt));
    errno = nErrno;
}

}  // namespace

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool PromptWithoutEcho(const char* strPrompt, const char* strWhat, std::string& strLine) {
    if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
    // No signal may end the process with echo off.
    CStdinWait wait(strWhat, RestoreEcho);
    g_quiet = g_saved;
    g_quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    g_pPrompt = strPrompt;
    // Echo goes off before the prompt shows, so nothing typed after it can appear.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet) != 0) return false;
    HandleJobStops(OnJobStop);
    std::fputs(strPrompt, stderr);
    std::fflush(stderr);
    bool bOk = ReadStdinLine(strLine);
    HandleJobStops(SIG_DFL);
    RestoreEcho();
    std::fputs("\n", stderr);
    return bOk;
}

bool ReadLineUntil(std::string& strLine, const std::function<bool()>& bGiveUp) {
    while (!bGiveUp()) {
        if (std::cin.rdbuf()->in_avail() > 0) return ReadStdinLine(strLine);
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 100);
        if (r > 0) return ReadStdinLine(strLine);
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}
