/*
 * Registers the options that several commands share with CLI11, binding each one to a field of the
 * caller's options struct so that parsing writes straight into it. The struct must therefore
 * outlive the parse.
 */
#include "cli/option_wiring.h"

#include <CLI/CLI.hpp>

void AddAdapterOptions(CLI::App* cmd, AdapterChoice& choice) {
    cmd->add_option("--adapter", choice.nAdapter, "index in the adapter list (default 0)");
    cmd->add_option("--bind", choice.strBind, "bind to this IPv4 address instead");
}

void AddSearchOptions(CLI::App* cmd, SearchOptions& opt, bool bJson) {
    AddAdapterOptions(cmd, opt.adapter);
    // The range bounds the wait to one day (0 to 86400 s); a value outside it fails the parse
    // before anything is sent.
    cmd->add_option("--seconds", opt.dSeconds, "how long to search (default 5)")
        ->check(CLI::Range(0.0, 86400.0));
    if (bJson) cmd->add_flag("--json", opt.bJson, "print a JSON array");
}

void AddCredentialOptions(CLI::App* cmd, SetOptions& opt, bool bMacRequired) {
    AddAdapterOptions(cmd, opt.adapter);
    // Positional. It is optional when bMacRequired is false, so a command can act without naming a
    // camera.
    cmd->add_option("MAC", opt.strMac, "the camera's MAC, e.g. 00:1A:2B:3C:4D:5E")
        ->required(bMacRequired);
    cmd->add_option("--user", opt.strUser, "camera account (default admin)");
    cmd->add_flag("--password-stdin", opt.bPasswordStdin,
                  "read the password from the first line of standard input "
                  "(else ZARVON_PASSWORD, else a prompt)");
    cmd->add_option("--seconds", opt.dSeconds, "how long to look for the camera (default 5)")
        ->check(CLI::Range(0.0, 86400.0));
    cmd->add_option("--timeout", opt.dTimeout, "how long to wait for its answer (default 5)")
        ->check(CLI::Range(0.0, 86400.0));
    cmd->add_flag("--no-verify", opt.bNoVerify,
                  "do not watch the search for the camera with its new settings");
    // For tests: how long the camera is watched for (10 s).
    cmd->add_option("--verify-seconds", opt.dVerifySeconds)
        ->group("")
        ->check(CLI::Range(0.0, 3600.0));
}
