#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process, other than the stop signals; they
// keep their default, except at a prompt that turned echo off.
constexpr int kFatalSignals[] = {SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGSYS,  SIGTRAP};

std::atomic<int> g_nSignal{0};
std::atomic<const char*> g_pStdinWhat{nullptr};
std::atomic<void (*)()> g_pfnRestore{nullptr};

const char* SignalName(int s) {
    switch (s) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void WriteAll(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t k = write(STDERR_FILENO, text, n);
        if (k <= 0) return;
        text += k;
        n -= static_cast<size_t>(k);
    }
}

void RestoreTerminal() {
    if (void (*restore)() = g_pfnRestore.load()) restore();
}

// A fatal signal at the prompt: the terminal gets its echo back, the prompt line ends,
// and the signal then takes its default course.
void RestoreAndDie(int nSignal) {
    RestoreTerminal();
    WriteAll("\n");
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

void WaitForSignals(sigset_t set) {
    for (;;) {
        int s = 0;
        if (sigwait(&set, &s) != 0) continue;
        int none = 0;
        g_nSignal.compare_exchange_strong(none, s);
        RunStopWake();
        if (const char* what = g_pStdinWhat.exchange(nullptr)) {
            RestoreTerminal();
            std::fflush(stdout);
            WriteAll("\nzarvon-cli: stopped by ");
            WriteAll(SignalName(s));
            WriteAll(": ");
            WriteAll(what);
            WriteAll("\n");
            _exit(EXIT_FAILED);
        }
    }
}

}  // namespace

void InstallStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForSignals, set).detach();
}

int StopSignal() { return g_nSignal.load(); }

int ReportStop(const std::string& strWhat) {
    std::fflush(stdout);
    PrintError(std::string("stopped by ") + SignalName(StopSignal()) + ": " + strWhat);
    return EXIT_FAILED;
}

CStdinWait::CStdinWait(const char* strWhat, void (*pfnRestore)()) {
    if (pfnRestore) {
        g_pfnRestore = pfnRestore;
        struct sigaction sa {};
        sa.sa_handler = RestoreAndDie;
        sigemptyset(&sa.sa_mask);
        for (int s : kFatalSignals) sigaction(s, &sa, nullptr);
    }
    g_pStdinWhat = strWhat;
    // A signal that came just before the wait began must not be missed; whoever takes
    // the text back reports it.
    if (StopSignal() != 0 && g_pStdinWhat.exchange(nullptr) != nullptr) {
        RestoreTerminal();
        std::exit(ReportStop(strWhat));
    }
}

CStdinWait::~CStdinWait() {
    g_pStdinWhat = nullptr;
    if (g_pfnRestore.exchange(nullptr)) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        for (int s : kFatalSignals) sigaction(s, &sa, nullptr);
    }
}
