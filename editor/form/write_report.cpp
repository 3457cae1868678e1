/*
 * Builds the Shift-JIS texts the window shows around writing files: status-bar reports naming the
 * command, the files and the local time, messages after a guarded write that did not end Written,
 * the question before a write without a restore point, and the 上書き保存 hint. Templates are kept as
 * UTF-8 and converted with base::SjisFromUtf8, then Fill puts Shift-JIS parts in place of their
 * "%s" markers in order. Paths enter the texts by their file name only, except the lock file's
 * full path in the lock question.
 */
#include "editor/form/write_report.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "base/text_encoding.h"
#include "datafiles/messages.h"
#include "datafiles/write_outcome.h"

namespace editor {
namespace {

// Restore, and any value outside the enum, reach the text after the switch.
const char* DoneUtf8(WrittenBy what) {
  switch (what) {
    case WrittenBy::Save:
      return "保存しました";
    case WrittenBy::CgOn:
      return "ＣＧをすべて見られるようにしました";
    case WrittenBy::CgOff:
      return "ＣＧをクリアしました";
    case WrittenBy::Restore:
      break;
  }
  return "復元しました";
}

constexpr char kNoRestorePointUtf8[] = "バックアップを作成できません。バックアップなしで上書きしますか？";
constexpr char kLockUnavailableUtf8[] =
    "書き込み用のロックファイルを使えません（%s）。\n%s\nバックアップなしで上書きしますか？";
constexpr char kOnlySaveKeptUtf8[] =
    "「%s」のバックアップを作成できません。\n「%s」だけをバックアップしました（%s）。このまま上書きしますか？";
constexpr char kWriterBusyUtf8[] =
    "ほかの FB_EDIT（またはコマンド fbedit）がファイルを書き込んでいます。\n"
    "しばらく待ってから、もう一度試してください。";
constexpr char kChangedMeanwhileUtf8[] =
    "「%s」は、書き込む直前にほかのプログラム（ゲーム）によって書き換えられたか、"
    "置き換えられました。\n上書きしませんでした。";
constexpr char kChangedAfterWriteUtf8[] =
    "「%s」に書き込みましたが、その直後にほかのプログラム（ゲーム）がファイルを書き換えたか、"
    "置き換えました。";
constexpr char kPointNamedUtf8[] = "書き込む前のファイルはバックアップ（%s）から復元できます。";
constexpr char kNoPointUtf8[] = "バックアップは作成されていません。";
constexpr char kSlotLineNotWrittenUtf8[] = "「%s」は保存しましたが、PlayList.dat は書き換えられませんでした。";
constexpr char kSlotLineNotWrittenStatusUtf8[] = "　PlayList.dat は書き換えられませんでした";

// `templateUtf8` with each "%s" replaced in turn by the Shift-JIS texts given.
std::string Fill(const char* templateUtf8, std::initializer_list<std::string> sjis) {
  // The template is converted before substituting, so the parts, already Shift-JIS, are never
  // converted twice.
  std::string text = base::SjisFromUtf8(templateUtf8);
  size_t at = 0;
  for (const std::string& part : sjis) {
    at = text.find("%s", at);
    // Parts beyond the template's markers are dropped; markers beyond the parts stay as "%s".
    if (at == std::string::npos) break;
    text.replace(at, 2, part);
    // Searching on after the inserted part keeps a "%s" inside a part from being filled by the
    // next one: "%s-%s" with {"a%s", "b"} gives "a%s-b".
    at += part.size();
  }
  return text;
}

std::string NameOf(const base::PathString& path) { return base::SjisFromPath(base::FileNamePart(path)); }

// Where the bytes before are: the point by its id, or none made.
std::string PointText(const datafiles::WriteSummary& summary) {
  // With a point id: the sentence naming it; without one: the sentence saying none was made.
  return summary.pointId ? Fill(kPointNamedUtf8, {*summary.pointId}) : base::SjisFromUtf8(kNoPointUtf8);
}

const char* LockTroubleJa(datafiles::LockTrouble trouble) {
  switch (trouble) {
    case datafiles::LockTrouble::NoFolder:
      return "フォルダを作成できません";
    case datafiles::LockTrouble::FolderInItsPlace:
      return "同じ名前のフォルダがあります";
    case datafiles::LockTrouble::NotARegularFile:
      return "通常のファイルではありません";
    case datafiles::LockTrouble::CannotOpenOrLock:
      break;
  }
  // CannotOpenOrLock, and any other value, reach this text.
  return "開くことも、ロックすることもできません";
}

std::string HourMinuteSecond(const datafiles::LocalDateTime& when) {
  char clock[16];
  // Sixteen bytes hold "hh:mm:ss" and its terminator; snprintf cuts the text rather than overrun
  // the buffer.
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  return clock;
}

std::string ClockText(const datafiles::LocalDateTime& when) {
  // The full-width brackets are converted on their own; the ASCII clock digits are joined between
  // them unchanged.
  return base::SjisFromUtf8("（") + HourMinuteSecond(when) + base::SjisFromUtf8("）");
}

datafiles::LocalDateTime LocalNow() {
  // Whole seconds since the epoch, with the fraction dropped, are turned into a file time and then
  // into local date and time.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return datafiles::ToLocalDateTime(datafiles::FileTimeFromUnixSeconds(seconds));
}

}  // namespace

std::string StatusClockNow() { return ClockText(LocalNow()); }

std::string WrittenWithoutSlotLineText(const base::PathString& save, const datafiles::LocalDateTime& when) {
  return WrittenText(WrittenBy::Save, {save}, when) + base::SjisFromUtf8(kSlotLineNotWrittenStatusUtf8);
}

void ReportWrittenWithoutSlotLine(ui::TStatusBar& statusBar, const base::PathString& save) {
  statusBar.SetSimpleText(WrittenWithoutSlotLineText(save, LocalNow()));
}

std::string RefusedWriteText(const datafiles::OverwriteOutcome& outcome, const base::PathString& path) {
  const datafiles::WriteSummary summary = datafiles::Summarize(outcome);
  switch (summary.why) {
    case datafiles::OverwriteStatus::Written:
    // These return "" because the person has already answered a question that named the trouble
    // and chose not to write.
    case datafiles::OverwriteStatus::NoRestorePoint:  // the person said no
    case datafiles::OverwriteStatus::LockFailed:      // the question named the lock; the person said no
      return {};
    case datafiles::OverwriteStatus::Busy:
      return base::SjisFromUtf8(kWriterBusyUtf8);
    case datafiles::OverwriteStatus::CannotOpen:
      return datafiles::messages::CannotOpenFile();
    case datafiles::OverwriteStatus::Changed:
      return Fill(kChangedMeanwhileUtf8, {NameOf(path)});
    case datafiles::OverwriteStatus::SlotListRefused:
      // The slot list's own message comes from the outcome itself, not from the summary.
      return outcome.slotListMessageSjis;
    case datafiles::OverwriteStatus::WriteFailed:
      return datafiles::messages::CannotWriteFile() + "\n" + PointText(summary);
    case datafiles::OverwriteStatus::ReplacedAfterWrite:
    case datafiles::OverwriteStatus::ChangedAfterWrite:
      // Both after-write statuses give the same message, followed by the restore point's line.
      return Fill(kChangedAfterWriteUtf8, {NameOf(path)}) + "\n" + PointText(summary);
    case datafiles::OverwriteStatus::SlotListFailed:
      return Fill(kSlotLineNotWrittenUtf8, {NameOf(path)}) + "\n" + outcome.slotListMessageSjis;
  }
  // Reached only by a value outside the listed cases.
  return {};
}

std::string WriteWithoutRestorePointQuestion(const datafiles::BackupFailure& failure, const base::PathString& target) {
  if (failure.kind == datafiles::BackupFailure::Kind::WriterLock) {
    std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(failure.path);
    // The lock trouble is looked for in the folder holding the lock file; a path with no separator
    // to split at is checked whole.
    const datafiles::LockTrouble trouble = datafiles::LockTroubleIn(parts ? parts->folder : failure.path);
    return Fill(kLockUnavailableUtf8, {base::SjisFromUtf8(LockTroubleJa(trouble)), base::SjisFromPath(failure.path)});
  }
  if (failure.othersKeptIn) {
    // The third part, the kept point's id, is used as given, without conversion.
    return Fill(kOnlySaveKeptUtf8, {NameOf(failure.path), NameOf(target), *failure.othersKeptIn});
  }
  return base::SjisFromUtf8(kNoRestorePointUtf8);
}

std::string WrittenText(WrittenBy what, const std::vector<base::PathString>& files,
                        const datafiles::LocalDateTime& when) {
  // Files are joined by ", " in the order given; an empty list leaves only the command's text and
  // the clock.
  std::string text = base::SjisFromUtf8(DoneUtf8(what)) + ": ";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += ", ";
    text += base::SjisFromPath(base::FileNamePart(files[i]));
  }
  return text + ClockText(when);
}

void ReportWritten(ui::TStatusBar& statusBar, WrittenBy what, const std::vector<base::PathString>& files) {
  statusBar.SetSimpleText(WrittenText(what, files, LocalNow()));
}

void ShowOverwriteTarget(ui::TMenuItem& item, const base::PathString& heldFile) {
  // An empty heldFile gives the fixed hint; otherwise the hint names the file that 上書き保存 would
  // overwrite.
  item.SetHint(heldFile.empty() ? base::SjisFromUtf8(kOverwriteHintUtf8)
                                : base::SjisFromPath(base::FileNamePart(heldFile)) + base::SjisFromUtf8(" に上書きします"));
}

}  // namespace editor
