// The texts of the General and Others pages and the login dialog (ids from 330), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

// Entry i is id 330 + i, with six texts, so 335 is the last. The ranges in 330 and 332 are only
// words shown to the user; nothing here enforces them.
const wchar_t* const kEnglish[] = {
    L"The HTTP port \"%1\" is not a number from 1 to 65535.",  // 330
    L"The account and the password may have at most %1 bytes each.",  // 331
    L"\"%1\" is not an IPv4 address: it needs four numbers from 0 to 255.",  // 332
    L"%1 cannot be given to a camera with the subnet mask %2: it is the subnet's network or broadcast address, or a loopback, multicast or reserved address.",  // 333
    L"\"%1\" is not a usable subnet mask.",  // 334
    L"The camera's name may have at most %1 bytes (UTF-8).",  // 335
    nullptr,
};
// In this column the slots of 333 keep the English meaning: %1 is the address and %2 the mask.
const wchar_t* const kChinese[] = {
    L"HTTP 端口“%1”不是 1 到 65535 之间的数字。",  // 330
    L"用户名和密码各自最多 %1 个字节。",  // 331
    L"“%1”不是 IPv4 地址：需要四个 0 到 255 之间的数字。",  // 332
    L"%1 不能分配给子网掩码为 %2 的摄像机：它是该子网的网络地址或广播地址，或是环回、组播或保留地址。",  // 333
    L"“%1”不是可用的子网掩码。",  // 334
    L"摄像机名称最多 %1 个字节（UTF-8）。",  // 335
    nullptr,
};
// The Japanese and Polish columns follow the same six positions, with their own quote marks around
// the %1 values.
const wchar_t* const kJapanese[] = {
    L"HTTP ポート「%1」は 1 から 65535 の数値ではありません。",  // 330
    L"ユーザー名とパスワードはそれぞれ最大 %1 バイトです。",  // 331
    L"「%1」は IPv4 アドレスではありません。0 から 255 の数値が 4 つ必要です。",  // 332
    L"%1 はサブネットマスク %2 のカメラに設定できません。サブネットのネットワークアドレスかブロードキャストアドレス、またはループバック、マルチキャスト、予約済みのアドレスです。",  // 333
    L"「%1」は使用できるサブネットマスクではありません。",  // 334
    L"カメラ名は最大 %1 バイト（UTF-8）です。",  // 335
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"Port HTTP „%1” nie jest liczbą od 1 do 65535.",  // 330
    L"Konto i hasło mogą mieć najwyżej po %1 bajtów.",  // 331
    L"„%1” nie jest adresem IPv4: potrzebne są cztery liczby od 0 do 255.",  // 332
    L"Adresu %1 nie można nadać kamerze z maską podsieci %2: to adres sieci lub rozgłoszeniowy tej podsieci albo adres pętli zwrotnej, grupowy lub zastrzeżony.",  // 333
    L"„%1” nie jest użyteczną maską podsieci.",  // 334
    L"Nazwa kamery może mieć najwyżej %1 bajtów (UTF-8).",  // 335
    nullptr,
};
// The build fails when any column differs in length, so each of ids 330 to 335 has a text in all
// four languages.
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kPageStrings = {330,
                                        {{kEnglish, std::size(kEnglish) - 1},
                                         {kChinese, std::size(kChinese) - 1},
                                         {kJapanese, std::size(kJapanese) - 1},
                                         {kPolish, std::size(kPolish) - 1}}};
