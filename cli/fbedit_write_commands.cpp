// The commands that write: set, max, copy, cg and restore. Each keeps the bytes it overwrites in a
// restore point first, unless told not to.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "cli/fbedit_assignments.h"
#include "cli/fbedit_commands.h"
#include "cli/fbedit_help.h"
#include "cli/fbedit_output.h"
#include "cli/fbedit_saves.h"
#include "cli/fbedit_write_checks.h"
#include "datafiles/app_error.h"
#include "datafiles/character_copy.h"
#include "datafiles/edit_rules.h"
#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/guarded_write.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"
#include "datafiles/write_outcome.h"

namespace fbedit {

using datafiles::EditKey;
using datafiles::SaveImage;

namespace {

// The restore points' store for a command that keeps one; with --no-backup none is made.
datafiles::OverwriteRequest GuardedRequest(const base::PathString& path, datafiles::RestoreAction action, bool backup) {
  datafiles::OverwriteRequest request;
  request.path = path;
  request.action = action;
  request.keepRestorePoint = backup;
  request.store = datafiles::RestorePointStore::AtDefaultRoot();
  return request;
}

// What became of the file's bytes before: the restore point that keeps them, or none.
std::string BytesBefore(const datafiles::WriteSummary& summary) {
  return summary.pointId ? "its bytes before are in restore point " + *summary.pointId
                         : std::string("no restore point was made");
}

}  // namespace

int ReportWriteOutcome(const datafiles::OverwriteOutcome& outcome, const base::PathString& given, std::ostream& err) {
  const std::string name = PrintablePath(given);
  const datafiles::WriteSummary summary = datafiles::Summarize(outcome);
  switch (summary.why) {
    case datafiles::OverwriteStatus::Written:
      return kExitDone;
    case datafiles::OverwriteStatus::Busy:
      err << "fbedit: " << name << ": another FB_EDIT (the window or fbedit) is writing; try again; nothing was written\n";
      return kExitRefused;
    case datafiles::OverwriteStatus::LockFailed:
    case datafiles::OverwriteStatus::NoRestorePoint:
      PrintBackupFailure(err, outcome.backupFailure);
      return kExitRefused;
    case datafiles::OverwriteStatus::CannotOpen:
      PrintFileError(err, given, datafiles::messages::CannotOpenFile());
      return kExitRefused;
    case datafiles::OverwriteStatus::Changed:
      err << "fbedit: " << name
          << ": the file was changed, replaced or deleted by another program after fbedit read it; nothing was written\n";
      return kExitRefused;
    case datafiles::OverwriteStatus::SlotListRefused:
      err << "fbedit: " << name << ": its line of PlayList.dat cannot be written: ";
      PrintMessage(err, outcome.slotListMessageSjis);
      err << "fbedit: nothing was written\n";
      return kExitRefused;
    case datafiles::OverwriteStatus::WriteFailed:
      PrintFileError(err, given, datafiles::messages::CannotWriteFile());
      err << "fbedit: the file may be partly written; " << BytesBefore(summary) << '\n';
      return kExitRefused;
    case datafiles::OverwriteStatus::ReplacedAfterWrite:
      err << "fbedit: " << name << ": written, but another program replaced or deleted the file at once; "
          << BytesBefore(summary) << '\n';
      return kExitRefused;
    case datafiles::OverwriteStatus::ChangedAfterWrite:
      err << "fbedit: " << name << ": written, but another program wrote the file at once; " << BytesBefore(summary)
          << '\n';
      return kExitRefused;
    case datafiles::OverwriteStatus::SlotListFailed:
      err << "fbedit: " << name << ": the save was written, but not its line of PlayList.dat: ";
      PrintMessage(err, outcome.slotListMessageSjis);
      return kExitRefused;
  }
  return kExitRefused;
}

namespace {

// Says that nothing was written because the file already holds what the command would write.
void PrintNothingToWrite(const base::PathString& given, std::ostream& out) {
  out << "nothing written: " << PrintablePath(given) << " already holds these values\n";
}

// How a command that writes a save reports: its action in the restore point, and its changes
// as lines or (copy --json) as diff's JSON.
struct SaveWriteReport {
  datafiles::RestoreAction action = datafiles::RestoreAction::Edit;
  bool json = false;
};

// Writes `edited` over `given` as the editor's 上書き保存 does: everything that can be
// checked first is (CheckSaveWriteTarget); an edit that changes nothing writes nothing; the
// file must still hold `originalBytes`; a restore point of the save and its slot list first;
// the save written in place; then the slot's line of PlayList.dat, when the folder has one.
int WriteEditedSave(const base::PathString& given, const std::string& originalBytes, const SaveImage& edited,
                    bool backup, std::ostream& out, std::ostream& err, SaveWriteReport report = {}) {
  const std::optional<SaveWriteTarget> checked = CheckSaveWriteTarget(given, err);
  if (!checked) return kExitRefused;
  if (std::equal(edited.buffer.begin(), edited.buffer.end(), originalBytes.begin(), originalBytes.end(),
                 [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); })) {
    if (report.json) {
      PrintChangesJson({}, out);  // standard output stays JSON
      PrintNothingToWrite(given, err);
    } else {
      PrintNothingToWrite(given, out);
    }
    return kExitDone;
  }
  // One guarded write: under the writers' lock, the file compared with the first read
  // through the handle that writes it, the restore point made from those bytes, the line of
  // PlayList.dat checked before and rewritten after (see datafiles/guarded_write.h).
  datafiles::OverwriteRequest request = GuardedRequest(checked->path, report.action, backup);
  request.expected = originalBytes;
  request.bytes.assign(edited.buffer.begin(), edited.buffer.begin() + edited.bytesRead);
  request.slotList = datafiles::OverwriteRequest::SlotList::IfThere;
  request.year = datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::year);
  request.month = datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::month);
  request.day = datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::day);
  const datafiles::OverwriteOutcome outcome = datafiles::OverwriteGameFile(std::move(request));
  if (outcome.written()) {
    const std::vector<datafiles::SaveChange> changes =
        datafiles::ListSaveChanges(datafiles::SaveImageFromBytes(originalBytes), edited);
    if (report.json)
      PrintChangesJson(changes, out);
    else
      PrintChangeLines(changes, out);
  }
  return ReportWriteOutcome(outcome, given, err);
}

}  // namespace

int SetValues(const base::Path& file, const std::vector<std::string>& assignments, bool backup, std::ostream& out,
              std::ostream& err) {
  const std::optional<SaveImage> original = ReadSaveWithData(file.native(), err);
  if (!original) return kExitRefused;
  std::vector<PlannedValue> planned;
  bool refused = false;
  for (const std::string& assignment : assignments) {
    PlannedValue value;
    if (const std::optional<std::string> reason = CheckAssignment(*original, assignment, value)) {
      err << "fbedit: " << PrintableText(assignment) << ": " << *reason << '\n';
      refused = true;
      continue;
    }
    // One value given twice is a mistake in either value: which one was meant is unknown.
    const auto same = std::find_if(planned.begin(), planned.end(), [&](const PlannedValue& p) {
      return p.target == value.target && p.key == value.key;
    });
    if (same != planned.end()) {
      err << "fbedit: " << PrintableText(assignment) << ": the same value is set by " << PrintableText(same->assignment)
          << "; give each value once\n";
      refused = true;
      continue;
    }
    planned.push_back(value);
  }
  SaveImage edited = *original;
  if (!refused) {
    // ＨＰ last, so that it is held against the 最大ＨＰ the command ends with, whatever
    // the order of the assignments.
    std::stable_partition(planned.begin(), planned.end(), [](const PlannedValue& v) { return v.key != EditKey::hp; });
    for (const PlannedValue& v : planned) {
      if (v.key == EditKey::hp) {
        const int32_t maxHp = datafiles::ReadEditValue(edited, v.target, EditKey::maxHp);
        if (v.value > maxHp) {
          err << "fbedit: " << PrintableText(v.assignment) << ": hp " << v.value << " is above the maxHp of character "
              << CharacterText(edited, v.target) << ", " << maxHp << ", at the end; hp is 0 to maxHp\n";
          refused = true;
          continue;
        }
      }
      datafiles::WriteEditValue(edited, v.target, v.key, v.value);
    }
  }
  if (refused) {
    err << "fbedit: nothing was written\n";
    return kExitRefused;
  }
  const std::string originalBytes(original->buffer.begin(), original->buffer.end());
  return WriteEditedSave(file.native(), originalBytes, edited, backup, out, err);
}

int MaxValues(const base::Path& file, const std::string& what, bool backup, std::ostream& out, std::ostream& err) {
  const std::optional<SaveImage> original = ReadSaveWithData(file.native(), err);
  if (!original) return kExitRefused;
  SaveImage edited = *original;
  if (what == "all")
    datafiles::MaxAllCharacters(edited);
  else if (what == "hp")
    datafiles::RecoverAllHp(edited);
  else if (what == "world")
    datafiles::MaxWorld(edited);
  else if (what.size() == 1 && what[0] >= '0' && what[0] <= '9')
    datafiles::MaxCharacter(edited, what[0] - '0');
  else
    return UsageError(err, "max takes 0 to 9, all, hp or world");
  const std::string originalBytes(original->buffer.begin(), original->buffer.end());
  return WriteEditedSave(file.native(), originalBytes, edited, backup, out, err);
}

namespace {

// A character number as the command line gives it ("0"-"9"); nullopt for anything else.
std::optional<int> CharacterNumber(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

// What was not copied, one line each on standard error (standard output keeps the changes).
void PrintSkipped(const std::vector<datafiles::SkippedValue>& skipped, const SaveImage& source,
                  const SaveImage& target, std::ostream& err) {
  for (const datafiles::SkippedValue& s : skipped) {
    const std::string key = datafiles::RuleOf(s.key).name;
    err << "fbedit: " << key << " not copied: ";
    switch (s.why) {
      case datafiles::CopySkip::TargetLacks:
        err << "character " << CharacterText(target, s.to) << " of TO has no " << key << '\n';
        break;
      case datafiles::CopySkip::SourceLacks:
        err << "character " << CharacterText(source, s.from) << " of FROM has no " << key << '\n';
        break;
      case datafiles::CopySkip::NotInItemList:
        err << "'" << PrintableText(base::Utf8FromSjis(datafiles::ItemNames()[size_t(s.itemIndex)]))
            << "' is not in the item list of character " << CharacterText(target, s.to) << " of TO\n";
        break;
    }
  }
}

}  // namespace

int CopyCharacters(const base::Path& fromFile, const std::string& which, const base::Path& toFile,
                   const std::string& toWhich, bool backup, bool json, std::ostream& out, std::ostream& err) {
  const bool all = which == "all";
  const std::optional<int> from = CharacterNumber(which);
  if (!all && !from) return UsageError(err, "copy takes 0 to 9 or all for N");
  std::optional<int> to = from;
  if (!toWhich.empty()) {
    if (all) return UsageError(err, "copy all copies each character to itself and takes no M");
    to = CharacterNumber(toWhich);
    if (!to) return UsageError(err, "copy takes 0 to 9 for M");
  }
  const std::optional<SaveImage> source = ReadSaveWithData(fromFile.native(), err);
  if (!source) return kExitRefused;
  const std::optional<SaveImage> original = ReadSaveWithData(toFile.native(), err);
  if (!original) return kExitRefused;
  // One file by two names (a link, another spelling) is the same save as well.
  const std::optional<datafiles::GameFile::Identity> fromId =
      datafiles::FileIdentityOf(base::AbsolutePath(fromFile.native()));
  const std::optional<datafiles::GameFile::Identity> toId = datafiles::FileIdentityOf(base::AbsolutePath(toFile.native()));
  const bool sameFile = fromId && toId ? *fromId == *toId
                                       : base::AbsolutePath(fromFile.native()) == base::AbsolutePath(toFile.native());
  if (sameFile && all) {
    err << "fbedit: " << PrintablePath(toFile.native())
        << ": FROM and TO are the same save, and all would copy each character onto itself; nothing was written\n";
    return kExitRefused;
  }
  SaveImage edited = *original;
  // The same save: the source is the bytes read for the write, so both are one state.
  const SaveImage& fromImage = sameFile ? *original : *source;
  const std::vector<datafiles::SkippedValue> skipped =
      all ? datafiles::CopyAllCharacters(fromImage, edited) : datafiles::CopyCharacter(fromImage, *from, edited, *to);
  PrintSkipped(skipped, fromImage, *original, err);
  const std::string originalBytes(original->buffer.begin(), original->buffer.end());
  return WriteEditedSave(toFile.native(), originalBytes, edited, backup, out, err,
                         {datafiles::RestoreAction::CopyCharacter, json});
}

int RewriteCgFlags(const base::Path& file, bool on, bool backup, std::ostream& out, std::ostream& err) {
  // The restore point names the file by its full path, so that a restore from any folder
  // finds it; messages name it as it was given.
  const base::PathString path = base::AbsolutePath(file.native());
  std::optional<datafiles::OpenedMemoryFile> opened = datafiles::OpenMemoryFile(path);
  if (!opened) {
    PrintFileError(err, file.native(), datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  datafiles::PlannedCgRewrite plan = datafiles::PlanCgRewrite(std::move(*opened), on ? 1 : 0);
  if (plan.result == datafiles::CgRewriteResult::unchanged) {
    PrintNothingToWrite(file.native(), out);
    return kExitDone;
  }
  if (plan.result != datafiles::CgRewriteResult::rewritten) {
    PrintFileError(err, file.native(), datafiles::MessageFor(plan.result));
    return kExitRefused;
  }
  datafiles::OverwriteRequest request =
      GuardedRequest(path, on ? datafiles::RestoreAction::CgOn : datafiles::RestoreAction::CgOff, backup);
  request.expected = std::move(plan.before);
  request.bytes = std::move(plan.after);
  const datafiles::OverwriteOutcome outcome = datafiles::OverwriteGameFile(std::move(request));
  if (outcome.status == datafiles::OverwriteStatus::Written)
    PrintMessage(out, datafiles::MessageFor(datafiles::CgRewriteResult::rewritten));
  return ReportWriteOutcome(outcome, file.native(), err);
}

int RestoreFiles(const std::string& id, bool backup, std::ostream& out, std::ostream& err) {
  // The chosen point and the one this restore makes both outlive the store's pruning.
  const datafiles::RestorePointCommand command({id});
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  const std::optional<datafiles::RestorePoint> point = store ? store->Find(id) : std::nullopt;
  if (!point) {
    err << "fbedit: " << PrintableText(id) << ": no such restore point\n";
    return kExitRefused;
  }
  // Under the writers' lock: no other copy of the program prunes the chosen point or
  // writes these files until every one is back.
  const datafiles::GuardedRestoreOutcome guarded = datafiles::RestoreGuarded(*store, *point, backup, nullptr);
  switch (guarded.status) {
    case datafiles::GuardedRestoreOutcome::Status::Done:
      break;
    case datafiles::GuardedRestoreOutcome::Status::Busy:
      err << "fbedit: another FB_EDIT (the window or fbedit) is writing; try again; nothing was written\n";
      return kExitRefused;
    case datafiles::GuardedRestoreOutcome::Status::LockFailed:
      PrintBackupFailure(err, guarded.backupFailure);
      return kExitRefused;
    case datafiles::GuardedRestoreOutcome::Status::PointGone:
      err << "fbedit: " << PrintableText(id) << ": no such restore point (another command removed it meanwhile)\n";
      return kExitRefused;
    case datafiles::GuardedRestoreOutcome::Status::NoRestorePoint:
      PrintBackupFailure(err, guarded.backupFailure);
      return kExitRefused;
  }
  const datafiles::RestorePointStore::WriteBackOutcome& outcome = guarded.writeBack;
  for (const base::PathString& path : outcome.restored) out << "restored " << PrintablePath(path) << '\n';
  for (const datafiles::BackupFailure& failure : outcome.failed)
    err << "fbedit: " << PrintablePath(failure.path) << ": " << PrintableText(failure.reasonUtf8) << '\n';
  if (!outcome.failed.empty() && !outcome.restored.empty())
    err << "fbedit: the restore is incomplete: only the files above marked restored were written back\n";
  return outcome.failed.empty() ? kExitDone : kExitRefused;
}

}  // namespace fbedit
