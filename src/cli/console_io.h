// The console (terminal) as the command line uses it; each platform has its own file.
#pragma once
#include <functional>
#include <string>

// Whether standard input / standard output is an interactive console or terminal.
bool StdinIsTerminal();
bool StdoutIsTerminal();

// Shows strPrompt on standard error and reads one line from the console with echo off;
// the console's settings are put back after, also when a stop request or a fatal signal
// ends the process meanwhile (with strWhat as the stop message). False when echo could
// not be turned off or the input ended.
bool PromptWithoutEcho(const char* strPrompt, const char* strWhat, std::string& strLine);

// Reads one line of standard input, giving up (false) as soon as bGiveUp() says so; it is
// asked about ten times a second while nothing has come. False at end of input too.
bool ReadLineUntil(std::string& strLine, const std::function<bool()>& bGiveUp);
