#include "cli/credentials.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/stop_signals.h"

bool ReadStdinLine(std::string& strLine) {
    if (!std::getline(std::cin, strLine)) return false;
    while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == '\n'))
        strLine.pop_back();
    return true;
}

namespace {

// Prompts on the terminal with echo off; the terminal's settings are put back after.
bool PromptWithoutEcho(std::string& strPwd) {
    termios old{};
    if (tcgetattr(STDIN_FILENO, &old) != 0) return false;
    // No signal may end the process with echo off.
    CStdinWait wait("no password was read; nothing was sent", &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo goes off before the prompt shows, so nothing typed after it can appear.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    bool bOk = ReadStdinLine(strPwd);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return bOk;
}

}  // namespace

int ReadPassword(bool bFromStdin, std::string& strPwd, std::string& strError) {
    if (bFromStdin) {
        CStdinWait wait("no password was read; nothing was sent");
        if (ReadStdinLine(strPwd)) return 1;
        strError = "no password on standard input";
        return 0;
    }
    if (const char* env = std::getenv("ZARVON_PASSWORD")) {
        strPwd = env;
        return 1;
    }
    if (isatty(STDIN_FILENO) && PromptWithoutEcho(strPwd)) return 1;
    strError = "no password: give it with --password-stdin or ZARVON_PASSWORD";
    return 0;
}
