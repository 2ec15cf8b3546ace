// zarvon-cli: the scriptable front end of the camera tool. The same core as the window:
// adapter list, search engine and scheduler, camera list, settings requests.
#include <CLI/CLI.hpp>
#include <clocale>

#include "base/socket_io.h"
#include "cli/cli_output.h"
#include "cli/cmd_adapters.h"
#include "cli/cmd_export.h"
#include "cli/cmd_onekey.h"
#include "cli/cmd_search.h"
#include "cli/cmd_set.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "cli/upgrade_command.h"
#include "i18n/string_table.h"
#include "zarvon_version.h"

// Parses the single subcommand given and runs its handler, returning that handler's exit code.
// Each command's options land in its own struct, which CLI11 fills during parse.
int main(int argc, char** argv) {
    InstallStopSignals();
    // An empty locale name makes the C library take its conversions from the environment's locale.
    std::setlocale(LC_ALL, "");
    // A failure shows up later, as failed searches.
    zv::StartSockets();
    ChooseStartupLanguage();

    CLI::App app{"Finds the network cameras on an adapter's network and changes their settings.",
                 "zarvon-cli"};
    // Exactly one subcommand is required; none, or two, is a parse error and ends as EXIT_USAGE.
    app.require_subcommand(1);

    AdaptersOptions adapters;
    CLI::App* adaptersCmd = AddAdaptersCommand(app, adapters);
    SearchOptions search;
    CLI::App* searchCmd = AddSearchCommand(app, search);
    // export reuses the option set of search.
    SearchOptions exportOpt;
    CLI::App* exportCmd = AddExportCommand(app, exportOpt);
    SetOptions set;
    CLI::App* setCmd = AddSetCommand(app, set);
    SetOptions onekey;
    CLI::App* onekeyCmd = AddOneKeyCommand(app, onekey);
    UpgradeCommandArgs upgrade;
    CLI::App* upgradeCmd = AddUpgradeCommand(app, upgrade);

    app.set_version_flag("--version", "zarvon-cli " ZARVON_VERSION);
    // After the commands, so that their own help does not repeat it.
    app.footer(
        "Run `zarvon-cli adapters` first: it lists the adapters with the index --adapter "
        "takes.\nEach command explains its options: zarvon-cli COMMAND --help.\nNothing "
        "needs root: an ordinary user can search, set, onekey and upgrade.\n\nExit codes:\n"
        "  0  done\n  1  refused or failed\n"
        "  2  usage error, or a value refused (port, address, name, account): nothing was sent\n"
        "  3  camera not found\n"
        "  4  no such adapter, or it has no IPv4 address\n"
        "  5  set or onekey: accepted, but the camera was not seen with the new settings");

    try {
        // CLI11 throws help and version requests as exceptions too. app.exit prints those and
        // gives their exit code, while any other parse error is printed and mapped to EXIT_USAGE.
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

    // require_subcommand(1) means exactly one of these is parsed; the final return is reached only
    // when none of them matches.
    if (adaptersCmd->parsed()) return CmdAdapters(adapters);
    if (searchCmd->parsed()) return CmdSearch(search);
    if (exportCmd->parsed()) return CmdExport(exportOpt);
    if (setCmd->parsed()) return CmdSet(set);
    if (onekeyCmd->parsed()) return RunOneKeyCommand(onekey);
    if (upgradeCmd->parsed()) return RunUpgradeCommand(upgrade);
    return EXIT_USAGE;
}
