// The texts of the main window and its commands (ids from 300), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

// Entry i is id 300 + i, with ten texts, so the last one, with the adapter address in %1 and the
// mask in %2, is 309. The escaped quotes in 303 are shown around the two addresses.
const wchar_t* const kEnglish[] = {
    L"The search could not set up its socket on this adapter's address; no camera can be found until it can.",  // 300
    L"The camera list could not be written to %1.",  // 301
    L"The camera list is being updated; nothing was written. Try Export again.",  // 302
    L"One Key Set needs addresses of four numbers, but the PC's address is \"%1\" and the camera's \"%2\".",  // 303
    L"The camera's own settings changed after you began editing the page. Send your values anyway?",  // 304
    L"The camera has already taken the new firmware and goes on installing it on its own; do not switch it off until it shows up again. Close anyway?",  // 305
    L"The adapter no longer has an IPv4 address; the search stopped. Connect it, then press Find.",  // 306
    L"The adapter is no longer present; another adapter is shown.",  // 307
    L"The settings could not be handed to the search; nothing was sent.",  // 308
    L"The adapter's address %1 with the mask %2 leaves no subnet to move the camera into; nothing was sent.",  // 309
    nullptr,
};
// The Chinese column has the same ten positions as the English one. The slots in 303 and 309 keep
// the same numbers, address %1 and mask %2, as in English.
const wchar_t* const kChinese[] = {
    L"无法在此网卡地址上建立搜索套接字; 在此之前无法找到任何摄像机.",  // 300
    L"无法将摄像机列表写入 %1.",  // 301
    L"摄像机列表正在更新; 未写入任何内容. 请再次导出.",  // 302
    L"一键设置需要由四个数字组成的地址, 但电脑地址为 \"%1\", 摄像机地址为 \"%2\".",  // 303
    L"开始编辑页面后, 摄像机自身的设置已更改. 仍然发送您的值吗?",  // 304
    L"摄像机已接收新固件并将自行继续安装; 在它重新出现之前请勿断电. 仍然关闭吗?",  // 305
    L"该网卡已没有 IPv4 地址; 搜索已停止. 请连接后按搜索.",  // 306
    L"该网卡已不存在; 现显示另一个网卡.",  // 307
    L"设置无法交给搜索线程; 未发送任何内容.",  // 308
    L"网卡地址 %1 与子网掩码 %2 构不成可用的子网, 无法将摄像机移入; 未发送任何内容.",  // 309
    nullptr,
};
// In the Japanese column, the quotes around the two addresses of 303 are corner brackets in place
// of escaped ASCII quotes. The slot numbers stay the same.
const wchar_t* const kJapanese[] = {
    L"このアダプターのアドレスで検索用ソケットを準備できませんでした。準備できるまでカメラは見つかりません。",  // 300
    L"カメラ一覧を %1 に書き込めませんでした。",  // 301
    L"カメラ一覧を更新中のため、何も書き込みませんでした。もう一度エクスポートしてください。",  // 302
    L"ワンキー設定には4つの数字からなるアドレスが必要ですが、PCのアドレスは「%1」、カメラのアドレスは「%2」です。",  // 303
    L"ページの編集を始めた後に、カメラ自身の設定が変わりました。それでも入力した値を送信しますか?",  // 304
    L"カメラは新しいファームウェアを既に受け取り、自動でインストールを続けます。再び表示されるまで電源を切らないでください。それでも閉じますか?",  // 305
    L"アダプターに IPv4 アドレスがなくなったため、検索を停止しました。接続してから検索を押してください。",  // 306
    L"アダプターが見つからなくなったため、別のアダプターを表示しています。",  // 307
    L"設定を検索スレッドに渡せなかったため、何も送信していません。",  // 308
    L"ネットワークアダプターのアドレス %1 とサブネットマスク %2 では移動先のサブネットがないため、何も送信していません。",  // 309
    nullptr,
};
// A text added to any column must be added at the same place in all four, before the null, so that
// each id names the same message in every language.
const wchar_t* const kPolish[] = {
    L"Nie udało się przygotować gniazda wyszukiwania na adresie tej karty; żadna kamera nie zostanie znaleziona, dopóki się nie uda.",  // 300
    L"Nie udało się zapisać listy kamer do %1.",  // 301
    L"Lista kamer jest właśnie aktualizowana; nic nie zapisano. Spróbuj eksportu ponownie.",  // 302
    L"Ustawienie jednym klawiszem wymaga adresów z czterech liczb, a adres komputera to \"%1\", a kamery \"%2\".",  // 303
    L"Ustawienia kamery zmieniły się po rozpoczęciu edycji strony. Wysłać mimo to Twoje wartości?",  // 304
    L"Kamera przyjęła już nowe oprogramowanie i sama kontynuuje instalację; nie wyłączaj jej, dopóki znów się nie pojawi. Zamknąć mimo to?",  // 305
    L"Karta nie ma już adresu IPv4; wyszukiwanie zatrzymano. Podłącz ją i naciśnij Szukaj.",  // 306
    L"Karty już nie ma; pokazano inną kartę.",  // 307
    L"Nie udało się przekazać ustawień do wyszukiwania; nic nie wysłano.",  // 308
    L"Adres karty %1 z maską %2 nie tworzy podsieci, do której można przenieść kamerę; nic nie wysłano.",  // 309
    nullptr,
};
// The build fails when the four columns differ in length. It counts entries only, not their slots
// or meaning.
static_assert(std::size(kEnglish) == std::size(kChinese) &&
              std::size(kEnglish) == std::size(kJapanese) &&
              std::size(kEnglish) == std::size(kPolish));

}  // namespace

// The last entry of each column is a null end mark, not a text.
extern const StringBlock kMainWindowStrings = {300,
                                        {{kEnglish, std::size(kEnglish) - 1},
                                         {kChinese, std::size(kChinese) - 1},
                                         {kJapanese, std::size(kJapanese) - 1},
                                         {kPolish, std::size(kPolish) - 1}}};
