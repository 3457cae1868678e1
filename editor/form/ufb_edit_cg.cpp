// The CG commands: every gallery flag of a chosen Memory.dat on, or all cleared. They need
// no open save file and touch neither the image nor the controls; they borrow the open
// dialog and give it back its filter and file name whatever happens.
#include <optional>
#include <string>
#include <utility>

#include "base/paths.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

// Puts the dialog's filter and file name back when the command ends, on every path.
class DialogSettingsKeeper {
 public:
  explicit DialogSettingsKeeper(ui::TFileDialog& dialog)
      : dialog_(dialog), filter_(dialog.Filter()), file_name_(dialog.FileName()) {}
  ~DialogSettingsKeeper() {
    dialog_.SetFilter(filter_);
    dialog_.SetFileName(file_name_);
  }
  DialogSettingsKeeper(const DialogSettingsKeeper&) = delete;
  DialogSettingsKeeper& operator=(const DialogSettingsKeeper&) = delete;

 private:
  ui::TFileDialog& dialog_;
  std::string filter_;
  base::PathString file_name_;
};

}  // namespace

void TForm1::KONN1Click(ui::TObject*) { RewriteMemoryFile(1); }
void TForm1::KC1Click(ui::TObject*) { RewriteMemoryFile(0); }

void TForm1::RewriteMemoryFile(uint8_t flag) {
  OpenDialog.SetInitialDir(session_.currentFolder);  // not put back
  DialogSettingsKeeper keeper(OpenDialog);
  OpenDialog.SetFilter(base::SjisFromUtf8("セーブデータ|Memory.dat"));
  OpenDialog.SetFileName(base::PathFromAscii("Memory.dat"));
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

  const datafiles::RestoreAction action = flag != 0 ? datafiles::RestoreAction::CgOn : datafiles::RestoreAction::CgOff;
  const datafiles::CgRewriteResult result = datafiles::RewriteOpenedMemoryFile(
      std::move(*opened), flag, [&] { return KeepRestorePoint(action, {path}); });
  if (result == datafiles::CgRewriteResult::declined) return;  // the person said no
  if (result == datafiles::CgRewriteResult::rewritten)
    Application().MessageBox(datafiles::MessageFor(result), datafiles::messages::NoticeTitle(), ui::kMbOk);
  else
    ShowError(datafiles::MessageFor(result, path));  // a save or a slot list is named
}

}  // namespace editor
