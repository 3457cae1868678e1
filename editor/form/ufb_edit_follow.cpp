// Following the held save while the game runs: players keep the window open, save in the
// game and come back. Once a second the window looks at the save's size and last-write time
// (nothing more while they stay); when they change and then hold still for a look, it reads
// the bytes and compares them with what it read or wrote itself (heldFileBytes_), so its
// own writes are never taken for the game's.
//
// A window without unsaved changes takes the game's save in as Open does and keeps the bytes
// it had (the save as the game overwrote it) in a restore point. A window with unsaved changes
// asks once per change, when it is the active window (meanwhile its task bar button flashes);
// いいえ keeps its values, and the guard of 上書き保存 still asks before writing over the game's.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/paths.h"
#include "base/text_encoding.h"
#include "datafiles/file_system.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_image.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

constexpr unsigned kLookIntervalMs = 1000;

constexpr char kReloadedUtf8[] = "ゲームがセーブを書き換えたので読み込み直しました（%s）";
constexpr char kQuestionUtf8[] =
    "ゲームが「%s」を書き換えました。\nゲームのデータを読み込みますか？\n\n"
    "はい: 読み込む（この画面の変更は消えます）\nいいえ: この画面の変更を残す";
constexpr char kGoneUtf8[] = "「%s」が見つかりません（削除されたか名前が変わりました）";
constexpr char kNoSaveUtf8[] = "「%s」がセーブデータでない内容に書き換えられました";
constexpr char kNoPointUtf8[] = "（元のデータのバックアップは作成できませんでした）";

// `textUtf8` with its one "%s" replaced by the file's name, in Shift-JIS.
std::string WithFileName(const char* textUtf8, const base::PathString& path) {
  std::string text = base::SjisFromUtf8(textUtf8);
  text.replace(text.find("%s"), 2, base::SjisFromPath(base::FileNamePart(path)));
  return text;
}

// The local time now as "hh:mm:ss".
std::string ClockNow() {
  const datafiles::fs::LocalNow now = datafiles::fs::Now();
  std::string text;
  for (const int part : {now.hour, now.minute, now.second}) {
    if (!text.empty()) text += ':';
    text += char('0' + part / 10 % 10);
    text += char('0' + part % 10);
  }
  return text;
}

bool IsSave(const std::string& bytes) {
  datafiles::SaveImage image;
  image.buffer.assign(bytes.begin(), bytes.end());
  image.bytesRead = static_cast<uint32_t>(bytes.size());
  return datafiles::HasSaveData(image);
}

}  // namespace

void TForm1::BindFollowing() {
  using std::placeholders::_1;
  FollowTimer.SetInterval(kLookIntervalMs);
  // Bound as every other handler is (one kind of binding for them all).
  FollowTimer.OnTimer = std::bind(&TForm1::FollowTimerTimer, this, _1);
  OnActivate = std::bind(&TForm1::FormActivate, this, _1);
}

void TForm1::FollowTimerTimer(ui::TObject*) { LookAtHeldFile(); }

void TForm1::FormActivate(ui::TObject*) {
  if (following_.question) AskAboutGameWrite();
}

void TForm1::LookAtHeldFile() {
  if (!ImageHeld()) {
    FollowTimer.SetEnabled(false);
    return;
  }
  Following& f = following_;
  if (f.file != heldFile_ || f.basis != heldFileBytes_) {
    // Opened or written since the last look: what is on disk now is compared with that.
    SetAttention(false);
    f = Following{};
    f.file = heldFile_;
    f.basis = heldFileBytes_;
  }
  const std::optional<datafiles::fs::FileStamp> stamp = datafiles::fs::StampOf(f.file);
  if (!stamp) {
    // The window keeps its values; 上書き保存 then says what it says of a missing file.
    if (!f.missing) StatusBar.SetSimpleText(WithFileName(kGoneUtf8, f.file));
    f.missing = true;
    f.question = false;
    SetAttention(false);
    f.seen.reset();
    f.examined.reset();
    return;
  }
  f.missing = false;
  // A write still going on changes the stamp between two looks: the bytes are read only once
  // it has held still for one.
  const bool settled = f.fresh || f.seen == stamp;
  f.seen = stamp;
  if (f.question && Active()) {
    AskAboutGameWrite();
    return;
  }
  if (!settled || f.examined == stamp) return;
  if (stamp->size > datafiles::kMaxSaveFileSize) {
    // Not read at all: no save is this large.
    f.examined = stamp;
    StatusBar.SetSimpleText(WithFileName(kNoSaveUtf8, f.file));
    return;
  }
  const std::optional<std::string> bytes = datafiles::fs::ReadWholeFileBounded(f.file, datafiles::kMaxSaveFileSize);
  if (!bytes) return;  // being written, or held by the game: the next look tries again
  f.fresh = false;
  f.examined = stamp;
  if (*bytes == heldFileBytes_ || *bytes == f.noticed) return;
  f.noticed = *bytes;
  GameWrote(*bytes);
}

void TForm1::GameWrote(const std::string& bytesOnDisk) {
  if (!IsSave(bytesOnDisk)) {
    StatusBar.SetSimpleText(WithFileName(kNoSaveUtf8, heldFile_));
    return;
  }
  if (!HasUnsavedChanges()) {
    ReloadAfterGameWrite();
    return;
  }
  // Never over the game: the question waits until the person comes back to the window.
  following_.question = true;
  if (Active())
    AskAboutGameWrite();
  else
    SetAttention(true);
}

void TForm1::AskAboutGameWrite() {
  following_.question = false;
  SetAttention(false);
  if (!ImageHeld()) return;
  // Changes taken back meanwhile leave nothing to lose.
  if (HasUnsavedChanges() &&
      Application().MessageBox(WithFileName(kQuestionUtf8, heldFile_), Application().Title(),
                               ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefButton2) != ui::kIdYes)
    return;
  ReloadAfterGameWrite();
}

void TForm1::ReloadAfterGameWrite() {
  const base::PathString path = heldFile_;
  const int character = session_.currentCharacter;
  ui::TControl* const focused = FocusedControl();

  // The save as the game overwrote it is only in the window now.
  bool kept = true;
  if (!heldFileBytes_.empty()) {
    std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
    kept = store && store->MakeFromBytes(datafiles::RestoreAction::GameWrite, {{path, heldFileBytes_}});
  }
  OpenChosenFile(path);
  if (!ImageHeld() || heldFile_ != path) return;  // Open has said why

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

  std::string text = base::SjisFromUtf8(kReloadedUtf8);
  text.replace(text.find("%s"), 2, ClockNow());
  if (!kept) text += base::SjisFromUtf8(kNoPointUtf8);
  StatusBar.SetSimpleText(text);
}

}  // namespace editor
