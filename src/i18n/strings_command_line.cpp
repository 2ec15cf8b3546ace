// The texts of the command line (ids from 370), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

const wchar_t* const kEnglish[] = {
    L"The name may have at most %1 bytes of UTF-8.",  // 370
    L"cannot search from %1: the address cannot be bound",  // 371
    nullptr,
};
const wchar_t* const kChinese[] = {
    L"名称最多 %1 个字节（UTF-8）。",  // 370
    L"无法从 %1 搜索：无法绑定该地址",  // 371
    nullptr,
};
const wchar_t* const kJapanese[] = {
    L"名前は UTF-8 で最大 %1 バイトです。",  // 370
    L"%1 から検索できません：このアドレスにバインドできません",  // 371
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"Nazwa może mieć najwyżej %1 bajtów UTF-8.",  // 370
    L"nie można szukać z %1: nie można powiązać tego adresu",  // 371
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
