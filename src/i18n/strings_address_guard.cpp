// The texts of the check that no device on the link answers for a camera's new address
// (ids from 440), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

// Entry i is id 440 + i. The sixth entry is joined from two adjacent literals into one string, so
// it is id 445. Each %n is a slot filled by the caller; a translation may move a slot but must
// keep every number the English text has.
const wchar_t* const kEnglish[] = {
    L"%1 is in use by the device %2 on the network; skipped.",  // 440
    L"Whether %1 is free on the network could not be checked.",  // 441
    L"%1 is in use by the device %2 on the network; the camera was not changed.",  // 442
    L"Whether %1 is free on the network could not be checked; going on.",  // 443
    L"Checking whether the new address is in use on the network...",  // 444
    L"The address One Key Set gives, %1, is in use by the device %2 on the network.\n\n"
    L"Use the next free address, %3?",  // 445
    nullptr,
};
// This column keeps the English order. An entry added here must go at the same position in every
// column, or the ids after it shift.
const wchar_t* const kChinese[] = {
    L"%1 已被网络上的设备 %2 使用；已跳过。",  // 440
    L"无法检查 %1 在网络上是否空闲。",  // 441
    L"%1 已被网络上的设备 %2 使用；未更改摄像机。",  // 442
    L"无法检查 %1 在网络上是否空闲；继续。",  // 443
    L"正在检查新地址是否已在网络上使用……",  // 444
    L"一键设置得出的地址 %1 已被网络上的设备 %2 使用.\n\n用下一个空闲地址 %3 吗?",  // 445
    nullptr,
};
// The Japanese and Polish 445 texts are also two literals joined into one, so every column counts
// six texts and a null.
const wchar_t* const kJapanese[] = {
    L"%1 はネットワーク上のデバイス %2 が使用しています。スキップしました。",  // 440
    L"%1 がネットワーク上で空いているか確認できませんでした。",  // 441
    L"%1 はネットワーク上のデバイス %2 が使用しています。カメラは変更されていません。",  // 442
    L"%1 がネットワーク上で空いているか確認できませんでした。続行します。",  // 443
    L"新しいアドレスがネットワーク上で使用されているか確認しています...",  // 444
    L"One Key Set によるアドレス %1 は、ネットワーク上のデバイス %2 が使用しています。\n\n"
    L"次の空きアドレス %3 を使用しますか？",  // 445
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"Adres %1 jest zajęty przez urządzenie %2 w sieci; pominięto.",  // 440
    L"Nie można sprawdzić, czy adres %1 jest wolny w sieci.",  // 441
    L"Adres %1 jest zajęty przez urządzenie %2 w sieci; kamera nie została zmieniona.",  // 442
    L"Nie można sprawdzić, czy adres %1 jest wolny w sieci; kontynuacja.",  // 443
    L"Sprawdzanie, czy nowy adres jest używany w sieci...",  // 444
    L"Adres %1 wyznaczony przez „Ustaw klucz” jest zajęty przez urządzenie %2 w sieci.\n\n"
    L"Użyć następnego wolnego adresu %3?",  // 445
    nullptr,
};
// The build fails when any column differs in length, so a text cannot be added to one language
// only. It does not check that the entries match in meaning.
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kAddressGuardStrings = {440,
                                         {{kEnglish, std::size(kEnglish) - 1},
                                          {kChinese, std::size(kChinese) - 1},
                                          {kJapanese, std::size(kJapanese) - 1},
                                          {kPolish, std::size(kPolish) - 1}}};
