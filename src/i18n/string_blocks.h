// Blocks of strings beyond the main table, each a run of ids of its own with its texts in
// the four languages (English, Chinese, Japanese, Polish, in index order). Each block
// lives in a file of its own, named for the part of the program whose texts it holds;
// LoadStrIn finds an id in whichever block holds it.
#pragma once
#include <span>

struct StringBlock {
    int nFirst;  // the id of the block's first text
    std::span<const wchar_t* const> texts[4];
};

// The blocks, and their first ids: the main window and its commands 300-329, the camera
// pages and the login 330-349, the upgrade pages and jobs 350-369, the command line
// 370-389, the check of a camera's new address on the link 440-459, the devices found by
// WS-Discovery 460-479, how a job ended when it did not end by itself 480-499.
extern const StringBlock kMainWindowStrings;
extern const StringBlock kPageStrings;
extern const StringBlock kUpgradeStrings;
extern const StringBlock kCommandLineStrings;
extern const StringBlock kAddressGuardStrings;
extern const StringBlock kDeviceStrings;
extern const StringBlock kJobEndStrings;

// The text of nId in language column nColumn (0-3); null when no block holds nId.
const wchar_t* FindBlockString(int nColumn, int nId);
