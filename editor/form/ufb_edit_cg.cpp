// The CG commands: every gallery flag of a chosen Memory.dat on, or all cleared. They need
// no open save file and touch neither the image nor the controls; they borrow the open
// dialog and give it back its filter, file name and title whatever happens.
#include <optional>
#include <string>
#include <utility>

#include "base/paths.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"
#include "editor/form/write_report.h"

namespace editor {
namespace {

// The person ended the wait for another FB_EDIT's write with Esc: Memory.dat was left alone.
constexpr char kCgStoppedUtf8[] = "書き込みを取りやめました。";

// Puts the dialog's filter and file name back when the command ends, on every path.
class DialogSettingsKeeper {
 public:
  explicit DialogSettingsKeeper(ui::TFileDialog& dialog)
      : dialog_(dialog), filter_(dialog.Filter()), file_name_(dialog.FileName()), title_(dialog.Title()) {}
  ~DialogSettingsKeeper() {
    dialog_.SetFilter(filter_);
    dialog_.SetFileName(file_name_);
    dialog_.SetTitle(title_);
  }
  DialogSettingsKeeper(const DialogSettingsKeeper&) = delete;
  DialogSettingsKeeper& operator=(const DialogSettingsKeeper&) = delete;

 private:
  ui::TFileDialog& dialog_;
  std::string filter_;
  base::PathString file_name_;
  std::string title_;
};

}  // namespace

void TForm1::KONN1Click(ui::TObject*) { RewriteMemoryFile(1); }
void TForm1::KC1Click(ui::TObject*) { RewriteMemoryFile(0); }

void TForm1::RewriteMemoryFile(uint8_t flag) {
  OpenDialog.SetInitialDir(session_.currentFolder);  // not put back
  DialogSettingsKeeper keeper(OpenDialog);
  OpenDialog.SetFilter(base::SjisFromUtf8("セーブデータ|Memory.dat"));
  OpenDialog.SetFileName(base::PathFromAscii("Memory.dat"));
  // The file is rewritten as soon as it is chosen: the title says so, not the system's "開く".
  OpenDialog.SetTitle(base::SjisFromUtf8(flag != 0 ? "ＣＧをすべて見られるようにする Memory.dat を選んでください"
                                                   : "ＣＧをクリアする Memory.dat を選んでください"));
  if (!OpenDialog.Execute()) return;
  const base::PathString path = base::AbsolutePath(OpenDialog.FileName());

  std::optional<datafiles::OpenedMemoryFile> opened = datafiles::OpenMemoryFile(path);
  if (!opened) {
    ShowError(datafiles::messages::CannotOpenFile());
    return;
  }
  // The folder follows the chosen file as soon as it is open; the save's name stays.
  if (std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path))
    session_.currentFolder = std::move(parts->folder);

  // Read and worked out first; then written through the one guarded write, which keeps
  // the bytes it finds in a restore point and writes only over those very bytes.
  datafiles::PlannedCgRewrite plan = datafiles::PlanCgRewrite(std::move(*opened), flag);
  // The window writes a file whose flags are already so (its message says 書き換えました
  // either way).
  if (plan.result != datafiles::CgRewriteResult::rewritten && plan.result != datafiles::CgRewriteResult::unchanged) {
    ShowError(datafiles::MessageFor(plan.result, path));  // a save or a slot list is named
    return;
  }
  datafiles::OverwriteRequest request;
  request.path = path;
  request.expected = std::move(plan.before);
  request.bytes = std::move(plan.after);
  request.action = flag != 0 ? datafiles::RestoreAction::CgOn : datafiles::RestoreAction::CgOff;
  request.store = datafiles::RestorePointStore::AtDefaultRoot();
  request.writeWithoutRestorePoint = [this, path](const datafiles::BackupFailure& failure) {
    return AskWriteWithoutRestorePoint(failure, path);
  };
  const datafiles::OverwriteOutcome outcome = datafiles::OverwriteGameFile(std::move(request));
  if (outcome.status == datafiles::OverwriteStatus::Written) {
    ReportWritten(StatusBar, flag != 0 ? WrittenBy::CgOn : WrittenBy::CgOff, {path});
    Application().MessageBox(datafiles::MessageFor(datafiles::CgRewriteResult::rewritten),
                             datafiles::messages::NoticeTitle(), ui::kMbOk);
  } else
    ReportRefusedWrite(outcome, path, kCgStoppedUtf8);
}

}  // namespace editor
