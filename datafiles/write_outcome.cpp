/*
 * Turns an overwrite's outcome into a WriteSummary, and after a failed writers' lock looks at the
 * folder to say why. Summarize maps each OverwriteStatus to what reached the file, whether
 * retrying may help and whether only the slot list failed; written() reads that mapping.
 * LockTroubleIn checks causes in order and LockTroubleUtf8 words them for a person.
 */
#include "datafiles/write_outcome.h"

#include "datafiles/file_system.h"
#include "datafiles/writer_lock.h"

namespace datafiles {

// True for Written, ReplacedAfterWrite, ChangedAfterWrite and SlotListFailed, since Summarize
// marks all four Written.
bool OverwriteOutcome::written() const {
  return Summarize(*this).file == WriteSummary::File::Written;
}

WriteSummary Summarize(const OverwriteOutcome& outcome) {
  WriteSummary summary;
  summary.why = outcome.status;
  if (outcome.point) summary.pointId = outcome.point->id;
  switch (outcome.status) {
    case OverwriteStatus::Written:
    case OverwriteStatus::ReplacedAfterWrite:
    case OverwriteStatus::ChangedAfterWrite:
      summary.file = WriteSummary::File::Written;
      break;
    case OverwriteStatus::SlotListFailed:
      summary.file = WriteSummary::File::Written;
      summary.onlySlotListFailed = true;
      break;
    case OverwriteStatus::WriteFailed:
      summary.file = WriteSummary::File::MaybePartly;
      break;
    case OverwriteStatus::Busy:
    case OverwriteStatus::CannotOpen:
    case OverwriteStatus::Changed:
      summary.worthRetrying = true;
      break;
    // These keep the defaults: file Untouched, no retry.
    case OverwriteStatus::LockFailed:
    case OverwriteStatus::SlotListRefused:
    case OverwriteStatus::NoRestorePoint:
      break;
  }
  return summary;
}

base::PathString LockFileIn(const base::PathString& folder) {
  return fs::Join(folder, fs::PathFromUtf8(kWriterLockName));
}

LockTrouble LockTroubleIn(const base::PathString& folder) {
  // Runs first, so it may create the folder as a side effect.
  if (!fs::MakeFolders(folder)) return LockTrouble::NoFolder;
  const base::PathString lock = LockFileIn(folder);
  if (fs::IsRealFolder(lock)) return LockTrouble::FolderInItsPlace;
  if (fs::AnythingAt(lock) && !fs::FileExists(lock))
    return LockTrouble::NotARegularFile;
  // Nothing found in the lock's place: left to rights or a refused lock.
  return LockTrouble::CannotOpenOrLock;
}

const char* LockTroubleUtf8(LockTrouble trouble) {
  switch (trouble) {
    case LockTrouble::NoFolder:
      return "its folder cannot be made";
    case LockTrouble::FolderInItsPlace:
      return "a folder of that name stands in its place";
    case LockTrouble::NotARegularFile:
      return "something other than a regular file stands in its place";
    case LockTrouble::CannotOpenOrLock:
      break;
  }
  // Also reached for a value outside the enum.
  return "it cannot be opened or locked";
}

}  // namespace datafiles
