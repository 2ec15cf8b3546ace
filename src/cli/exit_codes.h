// The exit codes of zarvon-cli, the same for every command.
#pragma once

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;  // refused or failed
constexpr int EXIT_USAGE = 2;   // a bad option or value; nothing was sent
constexpr int EXIT_NOT_FOUND = 3;  // camera not found
constexpr int EXIT_NO_ADAPTER = 4;
constexpr int EXIT_NOT_VERIFIED = 5;  // accepted, but not seen with the new settings
