// Following the held save while the game runs: players keep the window open, save in the
// game and come back. Once a second the window looks at the save through a FileWatch
// (datafiles/file_watch.h), which reads the bytes when the file moved, and slowly even when it
// did not, and takes a change only once it held still; this file decides what the window does
// with what the watch found. Compared with what the window read or wrote itself
// (heldFileBytes_), its own writes are never taken for the game's.
//
// Every save the game overwrites is kept: as soon as the file on disk stops being the bytes
// the window read (changed, emptied, cut short, deleted) those bytes become a "game-write"
// restore point, once per version, whatever the window then does; so does a save of the
// game's that the window did not take in, once the game writes over it. A whole save that held
// still is taken in as Open takes a file in when the window has no unsaved changes, from the
// bytes the watch read (read access only: a game holding its save does not stop it); with
// unsaved changes the window asks once per change, when it is the active window (meanwhile its
// task bar button flashes). いいえ keeps its values; the guard of 上書き保存 still asks before
// writing over the game's save, and once the changes are all taken back the status bar says the
// save on disk is another and offers ディスクから読み込み直す.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "datafiles/file_system.h"
#include "datafiles/file_watch.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_image.h"
#include "editor/form/ufb_edit.h"
#include "editor/form/write_report.h"

namespace editor {
namespace {

constexpr unsigned kLookIntervalMs = 1000;

// The reports of a reload end with the clock (StatusClockNow).
constexpr char kReloadedUtf8[] = "ゲームがセーブを書き換えたので読み込み直しました%s";
constexpr char kReadAgainUtf8[] = "ディスクから読み込み直しました%s";
constexpr char kQuestionUtf8[] =
    "ゲームが「%s」を書き換えました。\nゲームのデータを読み込みますか？\n\n"
    "はい: 読み込む（この画面の変更は消えます）\nいいえ: この画面の変更を残す";
constexpr char kReadAgainQuestionUtf8[] = "「%s」をディスクから読み込み直しますか？\nこの画面の変更は消えます。";
constexpr char kGoneUtf8[] = "「%s」が見つかりません（削除されたか名前が変わりました）";
constexpr char kNoSaveUtf8[] = "「%s」がセーブデータでない内容に書き換えられました";
constexpr char kUnreadableUtf8[] = "「%s」が書き換えられましたが、今は読み込めません（読み込めるまで確認を続けます）";
constexpr char kDiffersUtf8[] =
    "ディスクの「%s」はこの画面と違うデータです（ゲームが書き換えました）。"
    "ファイル → ディスクから読み込み直す（F5）で読み込めます";
constexpr char kKeptUtf8[] = "（書き換えられる前のセーブは「ファイル → バックアップから復元」で元に戻せます）";
constexpr char kNoPointUtf8[] = "（元のデータのバックアップは作成できませんでした）";

// `textUtf8` with its one "%s" replaced by `part` (Shift-JIS).
std::string With(const char* textUtf8, const std::string& part) {
  std::string text = base::SjisFromUtf8(textUtf8);
  text.replace(text.find("%s"), 2, part);
  return text;
}
std::string WithFileName(const char* textUtf8, const base::PathString& path) {
  return With(textUtf8, base::SjisFromPath(base::FileNamePart(path)));
}


bool IsSave(const std::string& bytes) {
  return datafiles::HasSaveData(datafiles::SaveImageFromBytes(bytes));
}

}  // namespace

void TForm1::BindFollowing() {
  using std::placeholders::_1;
  FollowTimer.SetInterval(kLookIntervalMs);
  // The looks go on while a message box or a dialog is open: every save the game writes
  // meanwhile is kept. Only what asks or reloads waits for the window.
  FollowTimer.SetUnderDialogs(true);
  // Bound as every other handler is (one kind of binding for them all).
  FollowTimer.OnTimer = std::bind(&TForm1::FollowTimerTimer, this, _1);
  OnActivate = std::bind(&TForm1::FormActivate, this, _1);
}

void TForm1::FollowTimerTimer(ui::TObject*) { LookAtHeldFile(FollowTimer.FormWaiting()); }

void TForm1::FormActivate(ui::TObject*) {
  if (following_.question) AskAboutGameWrite();
}

void TForm1::StartFollowing() {
  Following& f = following_;
  if (f.watch && f.heldVersion == heldVersion_) return;
  // Opened or written since the last look: what is on disk now is compared with that.
  SetAttention(false);
  f = Following{};
  f.heldVersion = heldVersion_;
  f.file = heldFile_;
  // A kept save names the file it is, as every restore point does: links resolved.
  f.keptAs = heldRef_ ? heldRef_->finalPath : heldFile_;
  f.basis = heldFileBytes_;
  f.watch.emplace(f.file, datafiles::kMaxSaveFileSize, f.basis);
}

void TForm1::LookAtHeldFile(bool mayAct) {
  if (!ImageHeld()) {
    if (mayAct) FollowTimer.SetEnabled(false);
    return;
  }
  // A look does not run inside another (keeping a point may wait for the writers' lock).
  if (lookingAtHeldFile_) return;
  StartFollowing();
  Following& f = following_;
  if (mayAct && f.question && Active()) {
    AskAboutGameWrite();
    return;
  }
  {
    const DepthScope looking(lookingAtHeldFile_);
    LookAndKeep();
  }
  if (!mayAct) return;
  // What changed while a message box or a dialog was open is dealt with now, as it is now.
  if (f.settled) {
    GameWrote();
    return;
  }
  // The person took back every change after いいえ: the window is clean but is not the disk.
  if (f.declined && !f.declinedSaid && !HasUnsavedChanges()) {
    f.declinedSaid = true;
    StatusBar.SetSimpleText(WithFileName(kDiffersUtf8, f.file));
  }
}

void TForm1::LookAndKeep() {
  Following& f = following_;
  const datafiles::FileChange change = f.watch->Look();
  using Kind = datafiles::FileChange::Kind;
  if (change.kind == Kind::Missing) {
    // The window keeps its values; 上書き保存 then says what it says of a missing file.
    if (!f.missing) {
      KeepOverwrittenSaves(nullptr);
      StatusBar.SetSimpleText(WithFileName(kGoneUtf8, f.file) + KeptNote());
    }
    f.missing = true;
    f.settled = false;
    f.question = false;
    SetAttention(false);
    return;
  }
  f.missing = false;
  switch (change.kind) {
    case Kind::Unreadable:
      if (!f.unreadableSaid) StatusBar.SetSimpleText(WithFileName(kUnreadableUtf8, f.file));
      f.unreadableSaid = true;
      return;
    case Kind::Changing:
      KeepOverwrittenSaves(&change);
      return;
    case Kind::Settled:
      f.unreadableSaid = false;
      KeepOverwrittenSaves(&change);
      // What the game left; the window deals with it once it waits for the person.
      f.settled = true;
      if (change.tooLarge || !IsSave(change.bytes)) {
        f.seen.reset();
      } else {
        f.seen = change.bytes;
        f.seenKept = false;
      }
      return;
    case Kind::None:
    case Kind::Missing:
      return;
  }
}

bool TForm1::KeepAsGameWrite(const std::string& bytes) {
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  const bool kept = store && store->MakeFromBytes(datafiles::RestoreAction::GameWrite, {{following_.keptAs, bytes}});
  if (!kept) following_.pointFailed = true;
  return kept;
}

void TForm1::KeepOverwrittenSaves(const datafiles::FileChange* now) {
  Following& f = following_;
  const auto gone = [&](const std::string& bytes) { return now == nullptr || now->tooLarge || now->bytes != bytes; };
  // The bytes the window read: a save, and perhaps in no other place now.
  if (!f.basisKept && !f.basis.empty() && gone(f.basis)) {
    f.basisKept = true;
    KeepAsGameWrite(f.basis);
  }
  // A save of the game's that the window did not take in, now written over too.
  if (f.seen && !f.seenKept && *f.seen != f.basis && gone(*f.seen)) {
    f.seenKept = true;
    KeepAsGameWrite(*f.seen);
  }
}

void TForm1::KeepBeforeWritingOverHeldFile(const std::optional<std::string>& now) {
  if (!ImageHeld()) return;
  StartFollowing();
  datafiles::FileChange change;
  if (now) change.bytes = *now;
  KeepOverwrittenSaves(now ? &change : nullptr);
}

std::string TForm1::KeptNote() const {
  const Following& f = following_;
  if (f.pointFailed) return base::SjisFromUtf8(kNoPointUtf8);
  return f.basisKept ? base::SjisFromUtf8(kKeptUtf8) : std::string();
}

void TForm1::GameWrote() {
  Following& f = following_;
  f.settled = false;
  f.question = false;
  f.declined = false;
  f.declinedSaid = false;
  SetAttention(false);
  if (!f.seen) {
    StatusBar.SetSimpleText(WithFileName(kNoSaveUtf8, f.file) + KeptNote());
    return;
  }
  if (!HasUnsavedChanges()) {
    TakeInFromDisk(*f.seen, kReloadedUtf8);
    return;
  }
  // Never over the game: the question waits until the person comes back to the window.
  f.question = true;
  if (Active())
    AskAboutGameWrite();
  else
    SetAttention(true);
}

void TForm1::AskAboutGameWrite() {
  Following& f = following_;
  f.question = false;
  SetAttention(false);
  if (!ImageHeld() || !f.seen) return;
  // Changes taken back meanwhile leave nothing to lose.
  if (HasUnsavedChanges() &&
      Application().MessageBox(WithFileName(kQuestionUtf8, heldFile_), Application().Title(),
                               ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2) != ui::kIdYes) {
    f.declined = true;
    f.declinedSaid = false;
    return;
  }
  // The looks went on while the question was open: the newest whole save the game left (a
  // later change, not yet dealt with, is asked about next).
  if (!ImageHeld() || !f.seen) return;
  f.settled = false;
  TakeInFromDisk(*f.seen, kReloadedUtf8);
}

void TForm1::KRD1Click(ui::TObject*) {
  if (!ImageHeld()) return;
  StartFollowing();
  const auto readSave = [this]() -> std::optional<std::string> {
    datafiles::SharedRead read = datafiles::ReadWholeFileShared(heldFile_, datafiles::kMaxSaveFileSize);
    if (read.status != datafiles::SharedRead::Status::Read) {
      ShowError(datafiles::messages::CannotOpenFile());
      return std::nullopt;
    }
    if (!IsSave(read.bytes)) {
      ShowError(datafiles::messages::NotSaveData());
      return std::nullopt;
    }
    return std::move(read.bytes);
  };
  std::optional<std::string> bytes = readSave();
  if (!bytes) return;
  if (HasUnsavedChanges()) {
    if (Application().MessageBox(WithFileName(kReadAgainQuestionUtf8, heldFile_), Application().Title(),
                                 ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2) != ui::kIdYes)
      return;
    // The file as it is once the person has answered: the game may have written meanwhile.
    bytes = readSave();
    if (!bytes || !ImageHeld()) return;
  }
  datafiles::FileChange now;
  now.bytes = *bytes;
  KeepOverwrittenSaves(&now);
  TakeInFromDisk(*bytes, kReadAgainUtf8);
}

void TForm1::TakeInFromDisk(const std::string& bytes, const char* reportUtf8) {
  const base::PathString path = heldFile_;
  const int character = session_.currentCharacter;
  ui::TControl* const focused = FocusedControl();
  const std::string note = following_.pointFailed ? base::SjisFromUtf8(kNoPointUtf8) : std::string();

  // As Open takes a file in, from the bytes already read.
  auto image = std::make_unique<datafiles::SaveImage>(datafiles::SaveImageFromBytes(bytes));
  {
    const DepthScope programChange(programDepth_);
    ReleaseImage();
    TakeImage(path, std::move(image));
  }

  // The same character and the same box as before, as if nothing but the values changed.
  if (character != 0) {
    {
      const DepthScope programChange(programDepth_);
      SelectCharacter(character + 1);
      SpeedButton(character + 1).SetDown(true);
    }
    ClearHistory();
    TakeCheckpoint();
  }
  if (focused != nullptr && focused->CanFocus()) focused->SetFocus();
  StatusBar.SetSimpleText(With(reportUtf8, StatusClockNow()) + note);
}

}  // namespace editor
