// How the commands print: every text made terminal-safe (it may quote the network or the
// command line) and converted to the console's code page.
#pragma once
#include <string>

// One error line on stderr: "zarvon-cli: <text>".
void PrintError(const std::string& strText);
void PrintError(const std::wstring& strText);
// One line on stdout.
void PrintLine(const std::wstring& strText);
// One line on stderr without the program's name (counts, plans beside a question).
void PrintNote(const std::wstring& strText);
