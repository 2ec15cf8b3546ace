/*
 * Implements the search command. It binds the chosen adapter, searches with the chosen protocol
 * for the given time, then prints every camera found with flags computed against that adapter.
 * Table lines go to stdout and the count to stderr, so stdout holds only the cameras. --json
 * replaces both with one JSON array on stdout.
 */
#include "cli/cmd_search.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/export_formats.h"
#include "cli/camera_text.h"
#include "cli/cli_common.h"
#include "cli/option_wiring.h"
#include "cli/stop_signals.h"

CLI::App* AddSearchCommand(CLI::App& app, SearchOptions& opt) {
    CLI::App* cmd = app.add_subcommand("search", "search and print the cameras found");
    AddSearchOptions(cmd, opt, true);
    cmd->add_option("--protocol", opt.strProtocol,
                    "vendor (our cameras), wsd (WS-Discovery devices) or all (default)")
        ->check(CLI::IsMember({"vendor", "wsd", "all"}));
    return cmd;
}

int CmdSearch(const SearchOptions& opt) {
    BoundAdapter bound;
    if (int rc = ResolveAdapter(opt.adapter, bound)) return rc;
    SearchProtocol nProtocol = SearchProtocol::kAll;
    ParseSearchProtocol(opt.strProtocol, nProtocol);  // the option's check let only these in
    CSearchSession session;
    session.SetProtocol(nProtocol);
    CStopWake wake([&session] { session.WakePump(); });  // a stop ends any wait at once
    if (int rc = SearchFor(session, bound, opt.dSeconds)) return rc;
    // The search is stopped before the list is read, so the table and the count below come from
    // the same finished search.
    session.Stop();
    const std::vector<CameraEntry>& cams = session.List().Cameras();
    std::vector<CameraFlags> flags = FlagCameras(cams, FlagCard(bound));
    if (opt.bJson) {
        std::cout << JsonText(CamerasJson(cams, flags)) << "\n";
        return EXIT_DONE;
    }
    for (size_t i = 0; i < cams.size(); ++i) {
        // Table rows are numbered from 1, while flags[i] pairs with cams[i] because FlagCameras is
        // given this same vector.
        std::string line = TableLine(static_cast<int>(i) + 1, cams[i], flags[i]);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    PrintNote(CountText(session.List().Count()));
    return EXIT_DONE;
}
