/*
 * Each message accessor returns a function-local static string, converted from UTF-8 to Shift-JIS
 * on its first call and returned by reference from then on; C++ makes that first initialization
 * happen once even across threads.
 */
#include "datafiles/messages.h"

#include "base/text_encoding.h"

namespace datafiles::messages {

// Each text is converted once, on first use.
#define FB_MESSAGE(name, utf8)                                  \
  const std::string& name() {                                   \
    static const std::string text = base::SjisFromUtf8(utf8); \
    return text;                                                \
  }

// Each name here defines the function declared under the same name in messages.h, so adding a
// message needs both.
FB_MESSAGE(ErrorTitle, "エラー")
FB_MESSAGE(NoticeTitle, "ふゆ・ｂａｒｄ")
FB_MESSAGE(CannotOpenFile, "ファイルが開けません")
FB_MESSAGE(NotSaveData, "データの入ったセーブファイルではありません")
FB_MESSAGE(CannotWriteFile, "ファイルに書き込めません")
FB_MESSAGE(CannotReadFile, "ファイルが読めません")
FB_MESSAGE(NotMemoryFile, "ＣＧデータの入ったファイルではありません")
FB_MESSAGE(Rewritten, "書き換えました")
FB_MESSAGE(SaveNotMemoryFile, "セーブファイルです。ＣＧデータの入ったファイル (Memory.dat) ではないので書き換えません")
FB_MESSAGE(SlotListNotMemoryFile,
           "セーブ一覧 (PlayList.dat) です。ＣＧデータの入ったファイル (Memory.dat) ではないので書き換えません")

#undef FB_MESSAGE

}  // namespace datafiles::messages
