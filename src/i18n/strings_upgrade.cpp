// The texts of the Smart Upgrade page, the manual upgrade dialog and the upgrade jobs (ids from 350), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

const wchar_t* const kEnglish[] = {
    nullptr,
};
const wchar_t* const kChinese[] = {
    nullptr,
};
const wchar_t* const kJapanese[] = {
    nullptr,
};
const wchar_t* const kPolish[] = {
    nullptr,
};
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kUpgradeStrings = {350,
                                        {{kEnglish, std::size(kEnglish) - 1},
                                         {kChinese, std::size(kChinese) - 1},
                                         {kJapanese, std::size(kJapanese) - 1},
                                         {kPolish, std::size(kPolish) - 1}}};
