// A stop request ends every command the same way: the running job is aborted, the command
// says so on a line of its own and exits with EXIT_FAILED. POSIX: SIGINT, SIGTERM and
// SIGHUP, blocked in every thread and taken by one waiting thread, so no worker's system
// call is cut short by them. Windows: Ctrl+C, Ctrl+Break and closing the console, taken
// by the console's control handler. The commands look at StopSignal() where they wait,
// and a wait that blocks registers a CStopWake so that a stop request ends it at once.
#pragma once
#include <functional>
#include <string>

// Call first in main, before any other thread starts.
void InstallStopSignals();
// The stop request that came, 0 while none did.
int StopSignal();
// Prints "stopped by <request>: <what>" (an unfinished output line ended first) and
// returns the exit code.
int ReportStop(const std::string& strWhat);

// While one lives, the main thread is blocked reading standard input and cannot poll:
// a stop request then ends the process at once, with strWhat as its message. With a
// restore function (the console's echo), it runs first, and so it does on every other
// signal that would end the process.
class CStdinWait {
public:
    explicit CStdinWait(const char* strWhat, void (*pfnRestore)() = nullptr);
    ~CStdinWait();
    CStdinWait(const CStdinWait&) = delete;
    CStdinWait& operator=(const CStdinWait&) = delete;
};

// While one lives, a stop request calls fn (on the thread that takes the request), so a
// wait that blocks until its deadline ends at once. One at a time; fn must be safe to call
// from any thread.
class CStopWake {
public:
    explicit CStopWake(std::function<void()> fn);
    ~CStopWake();
    CStopWake(const CStopWake&) = delete;
    CStopWake& operator=(const CStopWake&) = delete;
};
// The platform layer calls it once the stop request is recorded.
void RunStopWake();
