/*
 * Reads the password of a settings request and yes/no answers from standard input. ReadPassword
 * tries three sources in order: a line of standard input when asked for, then an environment
 * variable, then a prompt without echo, which is used only when standard input is a terminal.
 */
#include "cli/credentials.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "cli/console_io.h"
#include "cli/stop_signals.h"

bool ReadStdinLine(std::string& strLine) {
    if (!std::getline(std::cin, strLine)) return false;
    // Strips every trailing CR or LF, so "secret\r\n" read from a pipe yields "secret". An empty
    // line stays empty and still counts as read.
    while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == '\n'))
        strLine.pop_back();
    return true;
}

bool IsYesAnswer(std::string strAnswer) {
    for (char& c : strAnswer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strAnswer == "y" || strAnswer == "yes";
}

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
    if (StdinIsTerminal() &&
        PromptWithoutEcho("Password: ", "no password was read; nothing was sent", strPwd))
        return 1;
    strError = "no password: give it with --password-stdin or ZARVON_PASSWORD";
    return 0;
}
