/*
 * Implements the export command. It checks the format, binds the adapter, searches for the given
 * time and writes the whole list to FILE. A stop signal wakes the session's pump so that waits end
 * at once. The format is checked first, so a bad --format is a usage error before any network
 * work.
 */
#include "cli/cmd_export.h"

#include <CLI/CLI.hpp>

#include "camlist/camera_list.h"
#include "camlist/export_formats.h"
#include "cli/cli_common.h"
#include "cli/option_wiring.h"
#include "cli/stop_signals.h"

CLI::App* AddExportCommand(CLI::App& app, SearchOptions& opt) {
    CLI::App* cmd = app.add_subcommand("export", "search and write the list to FILE");
    cmd->add_option("FILE", opt.strFile, "file to create or overwrite")->required();
    cmd->add_option("--format", opt.strFormat, "txt (default), csv or json");
    AddSearchOptions(cmd, opt, false);
    return cmd;
}

int CmdExport(const SearchOptions& opt) {
    ExportFormat format;
    if (!ParseExportFormat(opt.strFormat, format)) {
        PrintError("--format must be txt, csv or json, not \"" + opt.strFormat + "\"");
        return EXIT_USAGE;
    }
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    CSearchSession session;
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    if (int rc = SearchFor(session, bound, opt.dSeconds)) return rc;
    session.Stop();
    // Any result other than EXPORT_OK or EXPORT_OPEN_FAILED counts as a write failure, and both
    // failures exit with EXIT_FAILED. On success only the camera count is printed, on stderr.
    switch (ExportCamerasWhole(session.List(), opt.strFile, format, FlagCard(bound))) {
        case EXPORT_OK:
            PrintNote(CountText(session.List().Count()));
            return EXIT_DONE;
        case EXPORT_OPEN_FAILED:
            PrintError("cannot create " + opt.strFile);
            return EXIT_FAILED;
        default:
            PrintError("could not write " + opt.strFile);
            return EXIT_FAILED;
    }
}
