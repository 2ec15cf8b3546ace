// The texts of how a job ended when it did not end by itself (ids from 480), in English,
// Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

const wchar_t* const kEnglish[] = {
    L"The upgrade was stopped before it ended; the camera may be left in the middle of it",  // 480
    nullptr,
};
const wchar_t* const kChinese[] = {
    L"升级在结束前被停止；设备可能停留在升级过程中",  // 480
    nullptr,
};
const wchar_t* const kJapanese[] = {
    L"アップグレードは終了前に停止されました。カメラはアップグレードの途中の状態かもしれません",  // 480
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"Aktualizację zatrzymano przed jej końcem; kamera może pozostać w jej trakcie",  // 480
    nullptr,
};
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kJobEndStrings = {480,
                                           {{kEnglish, std::size(kEnglish) - 1},
                                            {kChinese, std::size(kChinese) - 1},
                                            {kJapanese, std::size(kJapanese) - 1},
                                            {kPolish, std::size(kPolish) - 1}}};
