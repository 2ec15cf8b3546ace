// zarvon-cli onekey --all [--dry-run]: every misplaced fixed-address camera (outside the
// adapter's subnet, or sharing an address) into the subnet, each at a free address.
#pragma once
#include "cli/cli_options.h"

int CmdOneKeyAll(const SetOptions& opt);
