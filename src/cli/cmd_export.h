// zarvon-cli export FILE [--format txt|csv|json]: searches for a while and writes the
// list to FILE.
#pragma once
#include "cli/cli_options.h"

namespace CLI {
class App;
}

CLI::App* AddExportCommand(CLI::App& app, SearchOptions& opt);
int CmdExport(const SearchOptions& opt);
