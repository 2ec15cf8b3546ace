// The texts of the command line (ids from 370), in English, Chinese, Japanese and Polish.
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
extern const StringBlock kCommandLineStrings = {370,
                                        {{kEnglish, std::size(kEnglish) - 1},
                                         {kChinese, std::size(kChinese) - 1},
                                         {kJapanese, std::size(kJapanese) - 1},
                                         {kPolish, std::size(kPolish) - 1}}};
