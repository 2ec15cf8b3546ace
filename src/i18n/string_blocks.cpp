/*
 * Looks up a text in the string blocks. After checking that the column is 0-3, it walks the blocks
 * in a fixed order and returns the first one whose id run covers nId, or null if none does.
 */
#include "i18n/string_blocks.h"

const wchar_t* FindBlockString(int nColumn, int nId) {
    static const StringBlock* const kBlocks[] = {&kMainWindowStrings, &kPageStrings,
                                                 &kUpgradeStrings, &kCommandLineStrings,
                                                 &kAddressGuardStrings, &kDeviceStrings,
                                                 &kJobEndStrings};
    if (nColumn < 0 || nColumn > 3) return nullptr;
    for (const StringBlock* b : kBlocks) {
        const auto& texts = b->texts[nColumn];
        if (nId >= b->nFirst && nId - b->nFirst < int(texts.size())) return texts[size_t(nId - b->nFirst)];
    }
    return nullptr;
}
