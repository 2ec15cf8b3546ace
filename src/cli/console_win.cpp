#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/console_io.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"

namespace {

DWORD g_dwSavedMode = 0;

void RestoreEcho() { SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), g_dwSavedMode); }

// A console handle has a console mode; a pipe, a file or NUL (which _isatty counts as a
// character device) has none.
bool IsConsole(DWORD dwStdHandle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(dwStdHandle), &mode) != 0;
}

}  // namespace

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StdoutIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

bool PromptWithoutEcho(const char* strPrompt, const char* strWhat, std::string& strLine) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleMode(in, &g_dwSavedMode)) return false;
    // No stop request may end the process with echo off.
    CStdinWait wait(strWhat, RestoreEcho);
    // Echo goes off before the prompt shows, so nothing typed after it can appear.
    if (!SetConsoleMode(in, g_dwSavedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT))) return false;
    std::fputs(strPrompt, stderr);
    std::fflush(stderr);
    bool bOk = ReadStdinLine(strLine);
    RestoreEcho();
    std::fputs("\n", stderr);
    return bOk;
}

// Standard input may be a console, a pipe or a file, and no one wait call suits all
// three (a console handle is signalled by any key or mouse event, not by a whole line):
// a thread reads the line, the caller waits for it. A line that arrives after the caller
// gave up is dropped with the thread; the process is about to end then.
bool ReadLineUntil(std::string& strLine, const std::function<bool()>& bGiveUp) {
    struct Pending {
        std::mutex mu;
        std::condition_variable cv;
        bool bDone = false;
        bool bOk = false;
        std::string strLine;
    };
    auto pending = std::make_shared<Pending>();
    std::thread([pending] {
        std::string line;
        bool bOk = ReadStdinLine(line);
        std::lock_guard<std::mutex> lk(pending->mu);
        pending->strLine = std::move(line);
        pending->bOk = bOk;
        pending->bDone = true;
        pending->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lk(pending->mu);
    while (!pending->bDone) {
        if (bGiveUp()) return false;
        pending->cv.wait_for(lk, std::chrono::milliseconds(100));
    }
    strLine = std::move(pending->strLine);
    return pending->bOk;
}
