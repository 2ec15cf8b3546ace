// The texts of the Smart Upgrade page, the manual upgrade dialog and the upgrade jobs (ids from 350), in English, Chinese, Japanese and Polish.
#include <iterator>

#include "i18n/string_blocks.h"

namespace {

// Entry i is id 350 + i, with five texts, so 354 is the last. 350 and 352 have no slot and end at
// a word or a colon, so any version or path shown with them is not placed by a slot.
const wchar_t* const kEnglish[] = {
    L"The camera restarted but still runs its old firmware, version",  // 350
    L"The firmware catalogue names no download server or file for this camera; nothing was sent to it",  // 351
    L"The firmware file cannot be read (missing, not a regular file, or empty):",  // 352
    L"The upgrade could not be started: the system refused a new thread",  // 353
    L"The camera has taken the firmware and is installing it; it will restart on its own",  // 354
    nullptr,
};
// The Chinese column keeps the English order and the same trailing colon in 352.
const wchar_t* const kChinese[] = {
    L"设备已重启，但仍在运行旧固件，版本为",  // 350
    L"固件目录没有为此设备提供下载服务器或文件，未向设备发送任何命令",  // 351
    L"无法读取固件文件（文件不存在、不是普通文件或为空）：",  // 352
    L"无法开始升级：系统拒绝创建新线程",  // 353
    L"设备已接收固件并正在安装，稍后会自行重启",  // 354
    nullptr,
};
// The Japanese and Polish columns keep the same five positions. Each ends with a null after 354.
const wchar_t* const kJapanese[] = {
    L"カメラは再起動しましたが、古いファームウェアのままです。バージョン",  // 350
    L"ファームウェアカタログにこのカメラのダウンロードサーバーまたはファイルがありません。カメラには何も送信していません",  // 351
    L"ファームウェアファイルを読み込めません（存在しない、通常のファイルではない、または空です）：",  // 352
    L"アップグレードを開始できません：システムが新しいスレッドを作成できませんでした",  // 353
    L"カメラはファームウェアを受け取り、インストール中です。自動的に再起動します",  // 354
    nullptr,
};
const wchar_t* const kPolish[] = {
    L"Kamera uruchomiła się ponownie, ale nadal ma stare oprogramowanie, wersja",  // 350
    L"Katalog oprogramowania nie podaje serwera ani pliku do pobrania dla tej kamery; nic do niej nie wysłano",  // 351
    L"Nie można odczytać pliku oprogramowania (nie istnieje, nie jest zwykłym plikiem lub jest pusty):",  // 352
    L"Nie można rozpocząć aktualizacji: system odmówił utworzenia nowego wątku",  // 353
    L"Kamera przyjęła oprogramowanie i je instaluje; uruchomi się ponownie sama",  // 354
    nullptr,
};
// The build fails when any column differs in length. A text added to only one language stops
// compilation.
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
