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
#include "datafiles/app_error.h"
#include "datafiles/file_system.h"
#include "datafiles/file_now.h"
#include "datafiles/guarded_write.h"
#include "datafiles/messages.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"
#include "editor/form/restore_dialog.h"
#include "editor/form/ufb_edit.h"
#include "editor/form/write_report.h"

namespace editor {
namespace {

constexpr char kChangedOnDiskUtf8[] =
    "「%s」は開いた後でほかのプログラム（ゲーム）によって書き換えられています。\n"
    "上書きすると、その変更は失われます。上書きしますか？";
constexpr char kSaveChangesUtf8[] = "変更を保存しますか？";
constexpr char kWaitingForWriterUtf8[] = "ほかの FB_EDIT の書き込みを待っています…";
// The person ended a wait for the writers' lock with Esc: nothing was written.
constexpr char kSaveStoppedUtf8[] = "保存を取りやめました。";
constexpr char kRestoreStoppedUtf8[] = "復元を取りやめました。";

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
    return ImageHeld() && std::any_of(paths.begin(), paths.end(),
                                      [this](const base::PathString& p) { return NamesHeldFile(p); });
  };
  RestoreDialogHost host;
  host.writeWithoutRestorePoint = [this](const datafiles::BackupFailure& failure) {
    return AskWriteWithoutRestorePoint(failure, {});
  };
  host.writerBusy = [this] {
    if (WaitStoppedByPerson(kRestoreStoppedUtf8)) return;
    datafiles::OverwriteOutcome busy;
    busy.status = datafiles::OverwriteStatus::Busy;
    ShowError(RefusedWriteText(busy, {}));
  };
  // Restoring the open save replaces what the window shows: its unsaved changes first.
  host.beforeRestore = [this, holds](const std::vector<base::PathString>& paths) {
    if (!holds(paths)) return true;
    if (!ConfirmDiscardChanges()) return false;
    // The restore's own point keeps the file as it is then; what the window read, if the game
    // has written over it since, is kept here.
    if (ImageHeld()) KeepBeforeWritingOverHeldFile(datafiles::ReadFileNow(heldFile_).content());
    return true;
  };
  host.afterRestore = [this, holds](const std::vector<base::PathString>& paths) {
    if (holds(paths)) {
      const base::PathString path = heldFile_;  // Open releases what the window holds
      OpenChosenFile(path);
    }
    ReportWritten(StatusBar, WrittenBy::Restore, paths);
  };
  TRestoreDialog dialog(Application(), std::move(*store), std::move(host));
  dialog.ShowModal();
}

bool TForm1::SaveTo(const base::PathString& chosen, datafiles::RestoreAction action) {
  // The slot list beside the save and the restore point need the path from any folder.
  const base::PathString path = base::AbsolutePath(chosen);
  // Only an existing file is a target; a new name creates nothing.
  if (!datafiles::OpenSaveTarget(path)) {
    ShowError(datafiles::messages::CannotOpenFile());
    return false;
  }
  // Until the person has agreed to the questions, nothing changes: not the folder, not the
  // image, no file. The bytes the write must still find are the ones the person agreed to
  // overwrite.
  const std::optional<std::string> expected = ConfirmOverwriteOfChangedFile(path);
  if (!expected) return false;

  datafiles::OverwriteRequest request;
  request.path = path;
  request.expected = *expected;
  const std::vector<uint8_t> bytes = ImageAsSaveAsWouldWriteIt();
  request.bytes.assign(bytes.begin(), bytes.end());
  request.action = action;
  request.store = datafiles::RestorePointStore::AtDefaultRoot();
  request.writeWithoutRestorePoint = [this, path](const datafiles::BackupFailure& failure) {
    return AskWriteWithoutRestorePoint(failure, path);
  };
  request.slotList = datafiles::OverwriteRequest::SlotList::Afterwards;
  request.year = UpDown10.Position();
  request.month = UpDown11.Position();
  request.day = UpDown12.Position();
  const datafiles::OverwriteOutcome outcome = datafiles::OverwriteGameFile(std::move(request));
  // A failed write is not what the file holds either: the next write asks before it goes
  // over whatever is there.
  if (!outcome.written()) {
    ReportRefusedWrite(outcome, path, kSaveStoppedUtf8);
    return false;
  }
  // What the window shows now is what the file holds.
  TakeFolderAndName(path);
  StoreCharacter();
  StoreWorldControls();
  RememberFileState(path, outcome.fileNow);
  switch (outcome.status) {
    case datafiles::OverwriteStatus::Written:
      ReportWritten(StatusBar, WrittenBy::Save, {path});
      return true;
    case datafiles::OverwriteStatus::SlotListFailed:
      // The save is written: the status bar and the message say so, and that the list is not.
      // As before, the message ends the command and the application shows it.
      ReportWrittenWithoutSlotLine(StatusBar, path);
      throw datafiles::AppError(RefusedWriteText(outcome, path));
    default:
      ReportRefusedWrite(outcome, path, kSaveStoppedUtf8);
      return false;
  }
}

void TForm1::ReportRefusedWrite(const datafiles::OverwriteOutcome& outcome, const base::PathString& path,
                                const char* stoppedUtf8) {
  if (outcome.status == datafiles::OverwriteStatus::Busy && WaitStoppedByPerson(stoppedUtf8)) return;
  const std::string text = RefusedWriteText(outcome, path);
  if (!text.empty()) ShowError(text);
}

bool TForm1::WhileWaitingForWriters(bool ended) {
  const std::string waiting = base::SjisFromUtf8(kWaitingForWriterUtf8);
  if (ended) {
    // What the status bar said before, unless the wait's end already put something there.
    if (statusBeforeWait_ && StatusBar.SimpleText() == waiting) StatusBar.SetSimpleText(*statusBeforeWait_);
    statusBeforeWait_.reset();
    return true;
  }
  if (!statusBeforeWait_) {
    statusBeforeWait_ = StatusBar.SimpleText();
    StatusBar.SetSimpleText(waiting);
    waitStopped_ = false;
  }
  if (Application().KeepResponding()) return true;
  waitStopped_ = true;
  return false;
}

bool TForm1::WaitStoppedByPerson(const char* stoppedUtf8) {
  if (!std::exchange(waitStopped_, false)) return false;
  StatusBar.SetSimpleText(base::SjisFromUtf8(stoppedUtf8));
  return true;
}

bool TForm1::AskWriteWithoutRestorePoint(const datafiles::BackupFailure& failure, const base::PathString& target) {
  return Application().MessageBox(WriteWithoutRestorePointQuestion(failure, target), Application().Title(),
                                  kWarningYesNo) == ui::kIdYes;
}

std::optional<std::string> TForm1::ConfirmOverwriteOfChangedFile(const base::PathString& path) {
  // A file that cannot be read now cannot be shown to be unchanged: it counts as changed
  // (and the write then finds it unreadable).
  const std::optional<std::string> now = datafiles::ReadFileNow(path).content();
  if (heldFile_.empty() || !NamesHeldFile(path)) return now.value_or(std::string());
  if (now && *now == heldFileBytes_) return now;
  // The save the window read may be in no other place now: kept, whatever the answer.
  KeepBeforeWritingOverHeldFile(now);
  const std::string name = base::SjisFromPath(base::FileNamePart(path));
  std::string text = base::SjisFromUtf8(kChangedOnDiskUtf8);
  text.replace(text.find("%s"), 2, name);
  if (Application().MessageBox(text, Application().Title(), kWarningYesNo) != ui::kIdYes) return std::nullopt;
  return now.value_or(std::string());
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

bool TForm1::NamesHeldFile(const base::PathString& path) const {
  if (heldFile_.empty()) return false;
  return heldRef_ ? datafiles::NamesFile(path, *heldRef_) : base::SamePath(path, heldFile_);
}

void TForm1::RememberFileState(const base::PathString& path, std::string bytesOnDisk,
                               std::optional<datafiles::FileRef> ref) {
  AddRecentFile(path);
  heldFile_ = path;
  heldRef_ = ref ? std::move(ref) : datafiles::FileRefOf(path);
  ++heldVersion_;
  heldFileBytes_ = std::move(bytesOnDisk);
  // The list of changes starts from the file itself, not from the window's view of it: a
  // value that showing a character brings into range is a change Save would write.
  const size_t imageSize = std::min<size_t>(heldFileBytes_.size(), image_->bytesRead);
  savedImage_.assign(heldFileBytes_.begin(), heldFileBytes_.begin() + imageSize);
  ShowOverwriteTarget(KV1, heldFile_);
  // A save ends the typing burst: an undo after it goes back to what was saved first.
  burstOpen_ = false;
}

}  // namespace editor
