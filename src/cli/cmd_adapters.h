// zarvon-cli adapters [--json]: the PC's network adapters with the index --adapter takes.
#pragma once

namespace CLI {
class App;
}

struct AdaptersOptions {
    bool bJson = false;
};

CLI::App* AddAdaptersCommand(CLI::App& app, AdaptersOptions& opt);
int CmdAdapters(const AdaptersOptions& opt);
