// zarvon-cli search: searches for a while and prints the cameras found, as table lines
// with their flags or as a JSON array.
#pragma once
#include "cli/cli_options.h"

namespace CLI {
class App;
}

CLI::App* AddSearchCommand(CLI::App& app, SearchOptions& opt);
int CmdSearch(const SearchOptions& opt);
