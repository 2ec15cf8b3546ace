/*
 * Prints each text as one line after passing it through TerminalSafe and then WideToOem. Errors
 * carry the "zarvon-cli: " prefix and go to stderr with the notes, while plain lines go to stdout.
 */
#include "cli/cli_output.h"

#include <cstdio>

#include "base/text_conv.h"
#include "cli/camera_text.h"

void PrintError(const std::string& strText) { PrintError(zv::AnsiToWide(strText)); }

void PrintError(const std::wstring& strText) {
    std::fprintf(stderr, "zarvon-cli: %s\n", zv::WideToOem(TerminalSafe(strText)).c_str());
}

void PrintLine(const std::wstring& strText) {
    std::fprintf(stdout, "%s\n", zv::WideToOem(TerminalSafe(strText)).c_str());
}

void PrintNote(const std::wstring& strText) {
    std::fprintf(stderr, "%s\n", zv::WideToOem(TerminalSafe(strText)).c_str());
}
