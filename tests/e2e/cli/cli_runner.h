// Runs zarvon-cli as a child process with a given environment and standard input, and
// collects its exit code and both outputs.
#pragma once
#include <string>
#include <vector>

struct CliRun {
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

// env entries are "NAME=value"; the child gets only these (and nothing else).
CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
              const std::string& strStdin = "");

// Runs zarvon-cli on a pseudo-terminal (its stdin, stdout and stderr), types strTyped
// once strPrompt has appeared, and returns everything the terminal showed.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& strPrompt, const std::string& strTyped);
// The same, but sends nSignal to it once strPrompt has appeared; bEchoAfter tells whether
// the terminal echoes again after the child ended.
CliRun RunCliOnTerminalSignalled(const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, const std::string& strPrompt,
                                 int nSignal, bool& bEchoAfter);

// What the terminal showed around a Ctrl+Z at the prompt.
struct JobStopEcho {
    bool bStopped = false;       // the job did stop
    bool bWhileStopped = false;  // echo was on for the shell while the job was stopped
    bool bAfterResume = false;   // echo was on when the prompt showed again after fg
};
// Runs zarvon-cli as the foreground job of a stand-in shell on a pseudo-terminal; at
// strPrompt it is stopped as Ctrl+Z does and resumed as fg does (the shell meanwhile
// has its own terminal modes, echo on); at the prompt's second showing strTyped is typed.
CliRun RunCliSuspendedAtPrompt(const std::vector<std::string>& args,
                               const std::vector<std::string>& env, const std::string& strPrompt,
                               const std::string& strTyped, JobStopEcho& echo);
