// The options several commands share, registered the same way on each.
#pragma once
#include "cli/cli_options.h"

namespace CLI {
class App;
}

// --adapter and --bind.
void AddAdapterOptions(CLI::App* cmd, AdapterChoice& choice);
// The adapter, --seconds, and --json when bJson.
void AddSearchOptions(CLI::App* cmd, SearchOptions& opt, bool bJson);
// The adapter, the MAC, the account, the waits and the check after a settings request.
void AddCredentialOptions(CLI::App* cmd, SetOptions& opt, bool bMacRequired);
