#pragma once
// What the window says after it wrote a file: the status bar names the files and the time
// ("保存しました: Data001.dat（12:34:56）") until the next hint replaces it, and the 上書き保存
// item's hint names the file it would write ("Data002.dat に上書きします").
#include <string>
#include <vector>

#include "base/paths.h"
#include "datafiles/file_time.h"
#include "datafiles/guarded_write.h"
#include "editor/ui/controls.h"

namespace editor {

// The commands that write.
enum class WrittenBy { Save, CgOn, CgOff, Restore };

// The local time now as the status bar's reports end with it: "（hh:mm:ss）" (Shift-JIS).
std::string StatusClockNow();

// The status bar's text (Shift-JIS) for files written (full paths, named by their file name)
// at the local time `when`.
std::string WrittenText(WrittenBy what, const std::vector<base::PathString>& files,
                        const datafiles::LocalDateTime& when);

// Shows WrittenText at the local time now.
void ReportWritten(ui::TStatusBar& statusBar, WrittenBy what, const std::vector<base::PathString>& files);

// The status bar's text after a save whose slot line could not be written: the save is
// named as written, and the list as not.
std::string WrittenWithoutSlotLineText(const base::PathString& save, const datafiles::LocalDateTime& when);
// Shows it at the local time now.
void ReportWrittenWithoutSlotLine(ui::TStatusBar& statusBar, const base::PathString& save);

// What the window says after a guarded write of `path` that did not end Written (Shift-JIS);
// "" when there is nothing to say (the person declined the question that asked first). The
// facts come from datafiles::Summarize: a restore point is named by its id, or said not to
// have been made.
std::string RefusedWriteText(const datafiles::OverwriteOutcome& outcome, const base::PathString& path);

// The question before a write without a restore point (Shift-JIS): for `failure` as the
// guarded write or the restore gives it (the writers' lock named, or PlayList.dat named when
// the save `target` alone was kept). Enter answers No.
std::string WriteWithoutRestorePointQuestion(const datafiles::BackupFailure& failure, const base::PathString& target);

// The 上書き保存 item's hint while no save is held.
inline constexpr char kOverwriteHintUtf8[] = "現在のデータを開いたファイルに保存します";

// Names `heldFile` in the hint of the 上書き保存 item (`item`); no file: kOverwriteHintUtf8.
void ShowOverwriteTarget(ui::TMenuItem& item, const base::PathString& heldFile);

}  // namespace editor
