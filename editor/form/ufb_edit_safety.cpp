// Saving without losing anything: 上書き保存, the restore point before every overwrite, the
// guard against writing over a save that the game changed meanwhile, and the question before
// unsaved changes would be lost.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "datafiles/file_system.h"
#include "datafiles/messages.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

constexpr char kNoRestorePointUtf8[] = "バックアップを作成できません。バックアップなしで上書きしますか？";
constexpr char kChangedOnDiskUtf8[] =
    "「%s」は開いた後でほかのプログラム（ゲーム）によって書き換えられています。\n"
    "上書きすると、その変更は失われます。上書きしますか？";
constexpr char kSaveChangesUtf8[] = "変更を保存しますか？";

// A warning the person must answer with Yes to go on; Enter means No.
constexpr unsigned kWarningYesNo = ui::kMbYesNo | ui::kMbIconExclamation | ui::kMbDefButton2;

std::vector<uint8_t> WrittenBytes(const datafiles::SaveImage& image) {
  return std::vector<uint8_t>(image.buffer.begin(), image.buffer.begin() + image.bytesRead);
}

}  // namespace

void TForm1::KV1Click(ui::TObject*) {
  if (!ImageHeld()) return;  // not reachable otherwise: KV1 is enabled only then
  SaveTo(heldFile_, datafiles::RestoreAction::Save);
}

void TForm1::KR1Click(ui::TObject*) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  if (!store) {
    ShowError(base::SjisFromUtf8("バックアップフォルダが見つかりません"));
    return;
  }
  // A folder there that cannot be read is not an empty list. (The dialog reads the points
  // themselves when it is shown.)
  if (!store->Readable()) {
    ShowError(base::SjisFromUtf8("バックアップフォルダを読み込めません\n") + base::SjisFromPath(store->Root()));
    return;
  }
  const auto holds = [this](const std::vector<base::PathString>& paths) {
    return ImageHeld() && std::find(paths.begin(), paths.end(), heldFile_) != paths.end();
  };
  RestoreDialogHost host;
  host.keepRestorePoint = [this](datafiles::RestoreAction action, const std::vector<base::PathString>& paths) {
    return KeepRestorePoint(action, paths);
  };
  // Restoring the open save replaces what the window shows: its unsaved changes first.
  host.beforeRestore = [this, holds](const std::vector<base::PathString>& paths) {
    return !holds(paths) || ConfirmDiscardChanges();
  };
  host.afterRestore = [this, holds](const std::vector<base::PathString>& paths) {
    if (!holds(paths)) return;
    const base::PathString path = heldFile_;  // Open releases what the window holds
    OpenChosenFile(path);
  };
  TRestoreDialog dialog(Application(), std::move(*store), std::move(host));
  dialog.ShowModal();
}

bool TForm1::SaveTo(const base::PathString& chosen, datafiles::RestoreAction action) {
  // The slot list beside the save and the restore point need the path from any folder.
  const base::PathString path = base::AbsolutePath(chosen);
  // Only an existing file is a target; a new name creates nothing.
  std::optional<datafiles::GameFile> target = datafiles::OpenSaveTarget(path);
  if (!target) {
    ShowError(datafiles::messages::CannotOpenFile());
    return false;
  }
  // Until the person has agreed to both questions, nothing changes: not the folder, not
  // the image, no file.
  if (!ConfirmOverwriteOfChangedFile(path)) return false;
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(path);
  const base::PathString& folder = parts ? parts->folder : session_.currentFolder;
  if (!KeepRestorePoint(action, {path, datafiles::SlotListPath(folder)})) return false;
  // The save is written over the start of the file, which keeps any bytes after it.
  const std::optional<std::string> before = datafiles::fs::ReadWholeFile(path);

  TakeFolderAndName(path);
  StoreCharacter();
  StoreWorldControls();
  const std::optional<datafiles::FileTime> lastWrite = datafiles::WriteSaveImage(*image_, std::move(*target));
  if (!lastWrite) {
    // The slot list is left alone: it must never tell of a save that did not happen.
    ShowError(datafiles::messages::CannotWriteFile());
    return false;
  }
  const std::vector<uint8_t> written = WrittenBytes(*image_);
  std::string onDisk(written.begin(), written.end());
  if (before && before->size() > onDisk.size()) onDisk += before->substr(onDisk.size());
  RememberFileState(path, std::move(onDisk));
  // A failure here is an AppError: it ends the command and the application shows it.
  datafiles::WriteSlotListEntry(base::SjisFromPath(session_.saveFileName), session_.currentFolder,
                                UpDown10.Position(), UpDown11.Position(), UpDown12.Position(), *lastWrite);
  return true;
}

bool TForm1::KeepRestorePoint(datafiles::RestoreAction action, const std::vector<base::PathString>& paths) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  if (store && store->Make(action, paths)) return true;
  return Application().MessageBox(base::SjisFromUtf8(kNoRestorePointUtf8), Application().Title(),
                                  kWarningYesNo) == ui::kIdYes;
}

bool TForm1::ConfirmOverwriteOfChangedFile(const base::PathString& path) {
  if (heldFile_.empty() || path != heldFile_) return true;
  // A file that cannot be read now cannot be shown to be unchanged: it counts as changed.
  const std::optional<std::string> now = datafiles::fs::ReadWholeFile(path);
  if (now && *now == heldFileBytes_) return true;
  const std::string name = base::SjisFromPath(base::FileNamePart(path));
  std::string text = base::SjisFromUtf8(kChangedOnDiskUtf8);
  text.replace(text.find("%s"), 2, name);
  return Application().MessageBox(text, Application().Title(), kWarningYesNo) == ui::kIdYes;
}

bool TForm1::ConfirmDiscardChanges() {
  if (!HasUnsavedChanges()) return true;
  switch (Application().MessageBox(base::SjisFromUtf8(kSaveChangesUtf8), Application().Title(),
                                   ui::kMbYesNoCancel | ui::kMbIconQuestion)) {
    case ui::kIdYes:
      return SaveTo(heldFile_, datafiles::RestoreAction::Save);
    case ui::kIdNo:
      return true;
    default:
      return false;
  }
}

std::vector<uint8_t> TForm1::ImageAsSaveAsWouldWriteIt() const {
  datafiles::SaveImage copy = *image_;
  datafiles::CharacterFieldTable table;
  table.Build(copy);
  StoreCharacterInto(table);
  StoreWorldControlsInto(copy);
  return WrittenBytes(copy);
}

void TForm1::RememberFileState(const base::PathString& path, std::string bytesOnDisk) {
  AddRecentFile(path);
  heldFile_ = path;
  heldFileBytes_ = std::move(bytesOnDisk);
  // The list of changes starts from the file itself, not from the window's view of it: a
  // value that showing a character brings into range is a change Save would write.
  const size_t imageSize = std::min<size_t>(heldFileBytes_.size(), image_->bytesRead);
  savedImage_.assign(heldFileBytes_.begin(), heldFileBytes_.begin() + imageSize);
}

}  // namespace editor
