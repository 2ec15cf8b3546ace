// zarvon-cli set MAC [--name --port --dhcp --ip --mask --gateway --dns1 --dns2]: changes
// the given fields of one camera's network settings, after the same checks the window
// makes (a refused value is a usage error: nothing is sent).
#pragma once
#include "cli/cli_options.h"

namespace CLI {
class App;
}

CLI::App* AddSetCommand(CLI::App& app, SetOptions& opt);
int CmdSet(const SetOptions& opt);
