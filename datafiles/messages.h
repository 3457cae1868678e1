#pragma once
// The program's own message texts, shared by the editor and the command-line tool.
// Each returns Shift-JIS bytes (the literals here are UTF-8 source text).
#include <string>

namespace datafiles::messages {

const std::string& ErrorTitle();        // "エラー"
const std::string& NoticeTitle();       // "ふゆ・ｂａｒｄ"
const std::string& CannotOpenFile();    // "ファイルが開けません"
const std::string& NotSaveData();       // "データの入ったセーブファイルではありません"
const std::string& CannotWriteFile();   // "ファイルに書き込めません"
const std::string& CannotReadFile();    // "ファイルが読めません"
const std::string& NotMemoryFile();     // "ＣＧデータの入ったファイルではありません"
const std::string& Rewritten();         // "書き換えました"
// What the CG commands say of a file that is no Memory.dat, after "「NAME」は" in the window.
const std::string& SaveNotMemoryFile();      // "セーブファイルです。ＣＧデータの..."
const std::string& SlotListNotMemoryFile();  // "セーブ一覧 (PlayList.dat) です。ＣＧデータの..."

}  // namespace datafiles::messages
