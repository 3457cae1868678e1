// The commands that write: set, max, cg and restore. Each keeps the bytes it overwrites in a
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
#include "datafiles/edit_rules.h"
#include "datafiles/file_system.h"
#include "datafiles/memory_file.h"
#include "datafiles/messages.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"
#include "datafiles/save_image.h"
#include "datafiles/slot_list.h"

namespace fbedit {

using datafiles::EditKey;
using datafiles::SaveImage;

namespace {

// Makes the restore point of `paths` (full paths) before they are overwritten; false (with
// the reason on `err`) when there is none and one is wanted. None of them existing is no
// failure: there is nothing to keep.
bool MakeRestorePoint(datafiles::RestoreAction action, const std::vector<base::PathString>& paths, bool backup,
                      std::ostream& err) {
  if (!backup) return true;
  std::optional<datafiles::RestorePointStore> store = datafiles::RestorePointStore::AtDefaultRoot();
  if (!store) {
    PrintBackupFailure(err, {datafiles::BackupFailure::Kind::MakingRestorePoint,
                             "no folder for restore points is known (set FB_EDIT_BACKUP_DIR)", {}});
    return false;
  }
  const datafiles::MadeRestorePoint made = store->Make(action, paths);
  if (made) return true;
  PrintBackupFailure(err, made.failure);
  return false;
}

// Says that nothing was written because the file already holds what the command would write.
void PrintNothingToWrite(const base::PathString& given, std::ostream& out) {
  out << "nothing written: " << PrintablePath(given) << " already holds these values\n";
}

// Writes `edited` over `given` as the editor's 上書き保存 does: everything that can be
// checked first is (CheckSaveWriteTarget); an edit that changes nothing writes nothing; the
// file must still hold `originalBytes`; a restore point of the save and its slot list first;
// the save written in place; then the slot's line of PlayList.dat, when the folder has one.
int WriteEditedSave(const base::PathString& given, const std::string& originalBytes, const SaveImage& edited,
                    bool backup, std::ostream& out, std::ostream& err) {
  const std::optional<SaveWriteTarget> checked = CheckSaveWriteTarget(given, err);
  if (!checked) return kExitRefused;
  if (std::equal(edited.buffer.begin(), edited.buffer.end(), originalBytes.begin(), originalBytes.end(),
                 [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); })) {
    PrintNothingToWrite(given, out);
    return kExitDone;
  }
  const base::PathString& path = checked->path;
  std::optional<datafiles::GameFile> target = datafiles::OpenSaveTarget(path);
  if (!target) {
    PrintFileError(err, given, datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  // Bounded as the first read was: a file that grew past any save has changed too.
  const std::optional<std::string> now = datafiles::fs::ReadWholeFileBounded(path, datafiles::kMaxSaveFileSize);
  if (!now || *now != originalBytes) {
    err << "fbedit: " << PrintablePath(given) << ": the file changed while it was being edited; nothing was written\n";
    return kExitRefused;
  }
  const base::PathString& listPath = checked->listPath;
  if (!MakeRestorePoint(datafiles::RestoreAction::Edit, {path, listPath}, backup, err)) return kExitRefused;

  const std::optional<datafiles::FileTime> lastWrite = datafiles::WriteSaveImage(edited, std::move(*target));
  if (!lastWrite) {
    PrintFileError(err, given, datafiles::messages::CannotWriteFile());
    return kExitRefused;
  }
  PrintChangeLines(datafiles::ListSaveChanges(datafiles::SaveImageFromBytes(originalBytes), edited), out);
  if (datafiles::fs::FileExists(listPath)) {
    try {
      datafiles::WriteSlotListEntry(base::SjisFromPath(checked->fileName), checked->folder,
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::year),
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::month),
                                    datafiles::ReadEditValue(edited, datafiles::kWorldTarget, EditKey::day), *lastWrite);
    } catch (const datafiles::AppError& e) {
      err << "fbedit: " << PrintablePath(given) << ": the save was written, but not its line of PlayList.dat: ";
      PrintMessage(err, e.what());
      return kExitRefused;
    }
  }
  return kExitDone;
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

int RewriteCgFlags(const base::Path& file, bool on, bool backup, std::ostream& out, std::ostream& err) {
  // The restore point names the file by its full path, so that a restore from any folder
  // finds it; messages name it as it was given.
  const base::PathString path = base::AbsolutePath(file.native());
  std::optional<datafiles::OpenedMemoryFile> opened = datafiles::OpenMemoryFile(path);
  if (!opened) {
    PrintFileError(err, file.native(), datafiles::messages::CannotOpenFile());
    return kExitRefused;
  }
  const datafiles::RestoreAction action = on ? datafiles::RestoreAction::CgOn : datafiles::RestoreAction::CgOff;
  const datafiles::CgRewriteResult result = datafiles::RewriteOpenedMemoryFile(
      std::move(*opened), on ? 1 : 0, [&] { return MakeRestorePoint(action, {path}, backup, err); },
      /*writeWhenUnchanged=*/false);
  if (result == datafiles::CgRewriteResult::unchanged) {
    PrintNothingToWrite(file.native(), out);
    return kExitDone;
  }
  if (result == datafiles::CgRewriteResult::rewritten) {
    PrintMessage(out, datafiles::MessageFor(result));
    return kExitDone;
  }
  if (result != datafiles::CgRewriteResult::declined) PrintFileError(err, file.native(), datafiles::MessageFor(result));
  return kExitRefused;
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
  std::vector<base::PathString> paths;
  for (const datafiles::RestoreFile& f : point->files) paths.push_back(f.path);
  if (!MakeRestorePoint(datafiles::RestoreAction::Restore, paths, backup, err)) return kExitRefused;
  const datafiles::RestorePointStore::WriteBackOutcome outcome = store->WriteBack(*point);
  for (const base::PathString& path : outcome.restored) out << "restored " << PrintablePath(path) << '\n';
  for (const datafiles::BackupFailure& failure : outcome.failed)
    err << "fbedit: " << PrintablePath(failure.path) << ": " << PrintableText(failure.reasonUtf8) << '\n';
  if (!outcome.failed.empty() && !outcome.restored.empty())
    err << "fbedit: the restore is incomplete: only the files above marked restored were written back\n";
  return outcome.failed.empty() ? kExitDone : kExitRefused;
}

}  // namespace fbedit
