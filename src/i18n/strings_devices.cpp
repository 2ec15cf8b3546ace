// The texts of the devices found by WS-Discovery beside our cameras (ids from 460), in
// English, Chinese, Japanese and Polish. The kinds (460, 461) stand in the list's mode
// column, made for a letter: short words that fit it, and none of our own mode texts
// ("Other" is a class of our cameras).
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

const wchar_t* const kEnglish[] = {
    L"ONVIF",   // 460
    L"Host",  // 461
    L"This is a device of another maker found by WS-Discovery, not one of our cameras: its settings and firmware cannot be changed here. Double-click it to open its web page.",  // 462
    nullptr,
};
const wchar_t* const kChinese[] = {
    L"ONVIF",  // 460
    L"设备",   // 461
    L"这是通过 WS-Discovery 找到的其他厂商的设备，不是本公司的摄像机：无法在此更改其设置和固件。双击可打开其网页。",  // 462
    nullptr,
};
const wchar_t* const kJapanese[] = {
    L"ONVIF",     // 460
    L"機器",  // 461
    L"これは WS-Discovery で見つかった他社のデバイスで、当社のカメラではありません。ここでは設定もファームウェアも変更できません。ダブルクリックすると Web ページが開きます。",  // 462
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"ONVIF",       // 460
    L"Host",  // 461
    L"To urządzenie innego producenta znalezione przez WS-Discovery, nie jedna z naszych kamer: nie można tu zmienić jego ustawień ani oprogramowania. Dwukrotne kliknięcie otwiera jego stronę WWW.",  // 462
    nullptr,
};
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kDeviceStrings = {460,
                                          {{kEnglish, std::size(kEnglish) - 1},
                                           {kChinese, std::size(kChinese) - 1},
                                           {kJapanese, std::size(kJapanese) - 1},
                                           {kPolish, std::size(kPolish) - 1}}};
