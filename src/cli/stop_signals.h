// SIGINT, SIGTERM and SIGHUP end every command the same way: the running job is aborted,
// the command says so on a line of its own and exits with EXIT_FAILED. The signals are
// blocked in every thread and taken by one waiting thread, so no worker's system call is
// cut short by them; the commands poll StopSignal() where they wait.
#pragma once
#include <termios.h>

#include <string>

// Call first in main, before any other thread starts.
void InstallStopSignals();
// The stop signal that came, 0 while none did.
int StopSignal();
// Prints "stopped by SIGxxx: <what>" (an unfinished output line ended first) and returns
// the exit code.
int ReportStop(const std::string& strWhat);

// While one lives, the main thread is blocked reading standard input and cannot poll:
// a stop signal then ends the process at once, with strWhat as its message. With a
// terminal's saved settings, those are restored first, and so they are on every other
// signal that would end the process.
class CStdinWait {
public:
    explicit CStdinWait(const char* strWhat, const termios* pRestore = nullptr);
    ~CStdinWait();
    CStdinWait(const CStdinWait&) = delete;
    CStdinWait& operator=(const CStdinWait&) = delete;
};
