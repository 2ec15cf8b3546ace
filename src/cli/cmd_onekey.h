// zarvon-cli onekey MAC | --all [--dry-run]: One Key Set, moving a camera (or every
// misplaced fixed-address camera, cmd_onekey_all.h) into the adapter's subnet at a free
// address.
#pragma once
#include "cli/cli_options.h"

namespace CLI {
class App;
}

CLI::App* AddOneKeyCommand(CLI::App& app, SetOptions& opt);
// One camera, or every misplaced one with --all; a usage error for neither or both.
int RunOneKeyCommand(const SetOptions& opt);
int CmdOneKey(const SetOptions& opt);
