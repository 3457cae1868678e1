#pragma once
// What the window says after it wrote a file: the status bar names the files and the time
// ("保存しました: Data001.dat（12:34:56）") until the next hint replaces it, and the 上書き保存
// item's hint names the file it would write ("Data002.dat に上書きします").
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/file_time.h"
#include "editor/ui/controls.h"

namespace editor {

// The commands that write.
enum class WrittenBy { Save, CgOn, CgOff, Restore };

// The status bar's text (Shift-JIS) for files written (full paths, named by their file name)
// at the local time `when`.
std::string WrittenText(WrittenBy what, const std::vector<base::PathString>& files,
                        const datafiles::LocalDateTime& when);

// Shows WrittenText at the local time now.
void ReportWritten(ui::TStatusBar& statusBar, WrittenBy what, const std::vector<base::PathString>& files);

// The 上書き保存 item's hint while no save is held.
inline constexpr char kOverwriteHintUtf8[] = "現在のデータを開いたファイルに保存します";

// Names `heldFile` in the hint of the 上書き保存 item (`item`); no file: kOverwriteHintUtf8.
void ShowOverwriteTarget(ui::TMenuItem& item, const base::PathString& heldFile);

}  // namespace editor
