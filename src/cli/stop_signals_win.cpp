#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"

namespace {

// The console event that came, plus 1 (Ctrl+C is event 0); 0 while none did.
std::atomic<int> g_nSignal{0};
std::atomic<const char*> g_pStdinWhat{nullptr};
std::atomic<void (*)()> g_pfnRestore{nullptr};
// Set when the process ends on its own.
HANDLE g_hExiting = nullptr;

const char* EventName(int nSignal) {
    switch (nSignal - 1) {
        case CTRL_C_EVENT:
            return "Ctrl+C";
        case CTRL_BREAK_EVENT:
            return "Ctrl+Break";
        case CTRL_CLOSE_EVENT:
            return "closing the console";
        case CTRL_LOGOFF_EVENT:
            return "log-off";
        case CTRL_SHUTDOWN_EVENT:
            return "shut-down";
        default:
            return "a console event";
    }
}

void SignalExiting() { SetEvent(g_hExiting); }

// Runs on a thread the system starts for each console event.
BOOL WINAPI OnConsoleEvent(DWORD dwEvent) {
    int none = 0;
    g_nSignal.compare_exchange_strong(none, static_cast<int>(dwEvent) + 1);
    RunStopWake();
    if (const char* what = g_pStdinWhat.exchange(nullptr)) {
        if (void (*restore)() = g_pfnRestore.load()) restore();
        std::fflush(stdout);
        std::fprintf(stderr, "\nzarvon-cli: stopped by %s: %s\n", EventName(g_nSignal), what);
        std::fflush(stderr);
        ExitProcess(EXIT_FAILED);
    }
    // Windows ends the process as soon as the handler of a close, log-off or shut-down
    // returns (and at the latest after 5 s): give the command that time to abort its job
    // and say so.
    if (dwEvent == CTRL_CLOSE_EVENT || dwEvent == CTRL_LOGOFF_EVENT ||
        dwEvent == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_hExiting, 4500);
    return TRUE;
}

}  // namespace

void InstallStopSignals() {
    g_hExiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(SignalExiting);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() { return g_nSignal.load(); }

int ReportStop(const std::string& strWhat) {
    std::fflush(stdout);
    PrintError(std::string("stopped by ") + EventName(StopSignal()) + ": " + strWhat);
    return EXIT_FAILED;
}

CStdinWait::CStdinWait(const char* strWhat, void (*pfnRestore)()) {
    g_pfnRestore = pfnRestore;
    g_pStdinWhat = strWhat;
    // A request that came just before the wait began must not be missed; whoever takes
    // the text back reports it.
    if (StopSignal() != 0 && g_pStdinWhat.exchange(nullptr) != nullptr) {
        if (pfnRestore) pfnRestore();
        std::exit(ReportStop(strWhat));
    }
}

CStdinWait::~CStdinWait() {
    g_pStdinWhat = nullptr;
    g_pfnRestore = nullptr;
}
