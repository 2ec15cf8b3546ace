// zarvon-cli: the scriptable front end of the camera tool. The same core as the window:
// adapter list, search engine and scheduler, camera list, settings requests.
#include <CLI/CLI.hpp>
#include <clocale>

#include "base/socket_io.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "cli/upgrade_command.h"
#include "i18n/string_table.h"

namespace {

void AddAdapterOptions(CLI::App* cmd, AdapterChoice& choice) {
    cmd->add_option("--adapter", choice.nAdapter, "index in the adapter list (default 0)");
    cmd->add_option("--bind", choice.strBind, "bind to this IPv4 address instead");
}

void AddSearchOptions(CLI::App* cmd, SearchOptions& opt, bool bJson) {
    AddAdapterOptions(cmd, opt.adapter);
    cmd->add_option("--seconds", opt.dSeconds, "how long to search (default 5)")
        ->check(CLI::Range(0.0, 86400.0));
    if (bJson) cmd->add_flag("--json", opt.bJson, "print a JSON array");
}

void AddCredentialOptions(CLI::App* cmd, SetOptions& opt, bool bMacRequired = true) {
    AddAdapterOptions(cmd, opt.adapter);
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

}  // namespace

int main(int argc, char** argv) {
    InstallStopSignals();
    std::setlocale(LC_ALL, "");
    // A failure shows up later, as failed searches.
    zv::StartSockets();
    ChooseStartupLanguage();

    CLI::App app{"Finds the network cameras on an adapter's network and changes their settings.",
                 "zarvon-cli"};
    app.require_subcommand(1);

    bool bAdaptersJson = false;
    CLI::App* adapters = app.add_subcommand("adapters", "list the network adapters");
    adapters->add_flag("--json", bAdaptersJson, "print a JSON array");

    SearchOptions search;
    CLI::App* searchCmd = app.add_subcommand("search", "search and print the cameras found");
    AddSearchOptions(searchCmd, search, true);

    SearchOptions exportOpt;
    std::string strFile;
    CLI::App* exportCmd = app.add_subcommand("export", "search and write the list to FILE");
    exportCmd->add_option("FILE", strFile, "file to create or overwrite")->required();
    exportCmd->add_option("--format", exportOpt.strFormat, "txt (default), csv or json");
    AddSearchOptions(exportCmd, exportOpt, false);

    SetOptions set;
    CLI::App* setCmd = app.add_subcommand("set", "change a camera's network settings");
    AddCredentialOptions(setCmd, set);
    setCmd->add_option("--name", set.name, "camera name");
    setCmd->add_option("--port", set.port, "HTTP port")->check(CLI::Range(1, 65535));
    setCmd->add_option("--dhcp", set.dhcp, "1 DHCP, 0 fixed address")->check(CLI::Range(0, 1));
    setCmd->add_option("--ip", set.ip, "address");
    setCmd->add_option("--mask", set.mask, "subnet mask");
    setCmd->add_option("--gateway", set.gateway, "gateway");
    setCmd->add_option("--dns1", set.dns1, "primary DNS server");
    setCmd->add_option("--dns2", set.dns2, "secondary DNS server");

    SetOptions onekey;
    CLI::App* onekeyCmd =
        app.add_subcommand("onekey", "move a camera into the adapter's network (One Key Set)");
    AddCredentialOptions(onekeyCmd, onekey, false);
    onekeyCmd->add_flag("--yes", onekey.bYes, "do not ask for confirmation");
    // The confirmation is read from standard input first.
    onekeyCmd->get_option("--password-stdin")
        ->description(
            "read the password from standard input: the line after the answer "
            "to the confirmation, or the first line with --yes (else "
            "ZARVON_PASSWORD, else a prompt)");
    onekeyCmd->add_flag("--all", onekey.bAll,
                        "move every fixed-address camera outside the subnet or sharing an "
                        "address to a free address in the subnet");
    onekeyCmd->add_flag("--dry-run", onekey.bDryRun, "with --all: print the plan, send nothing");

    UpgradeCommandArgs upgrade;
    CLI::App* upgradeCmd = AddUpgradeCommand(app, upgrade);

    app.set_version_flag("--version", "zarvon-cli " ZARVON_VERSION);
    // After the commands, so that their own help does not repeat it.
    app.footer(
        "Run `zarvon-cli adapters` first: it lists the adapters with the index --adapter "
        "takes.\nEach command explains its options: zarvon-cli COMMAND --help.\nNothing "
        "needs root: an ordinary user can search, set, onekey and upgrade.\n\nExit codes:\n"
        "  0  done\n  1  refused or failed\n  2  usage error\n  3  camera not found\n"
        "  4  no such adapter, or it has no IPv4 address\n"
        "  5  set or onekey: accepted, but the camera was not seen with the new settings");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        PrintError(e.what());
        return EXIT_USAGE;
    }

    if (adapters->parsed()) return CmdAdapters(bAdaptersJson);
    if (searchCmd->parsed()) return CmdSearch(search);
    if (exportCmd->parsed()) return CmdExport(exportOpt, strFile);
    if (setCmd->parsed()) return CmdSet(set);
    if (onekeyCmd->parsed()) {
        if (onekey.bAll != onekey.strMac.empty() || (onekey.bDryRun && !onekey.bAll)) {
            PrintError("onekey needs a MAC or --all (--dry-run only with --all)");
            return EXIT_USAGE;
        }
        return onekey.bAll ? CmdOneKeyAll(onekey) : CmdOneKey(onekey);
    }
    if (upgradeCmd->parsed()) return RunUpgradeCommand(upgrade);
    return EXIT_USAGE;
}
