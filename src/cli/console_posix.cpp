#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/console_io.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"

namespace {

termios g_saved{};

// Runs from a signal handler too: tcsetattr is async-signal-safe.
void RestoreEcho() { tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved); }

}  // namespace

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool PromptWithoutEcho(const char* strPrompt, const char* strWhat, std::string& strLine) {
    if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
    // No signal may end the process with echo off.
    CStdinWait wait(strWhat, RestoreEcho);
    termios quiet = g_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo goes off before the prompt shows, so nothing typed after it can appear.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
    std::fputs(strPrompt, stderr);
    std::fflush(stderr);
    bool bOk = ReadStdinLine(strLine);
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
