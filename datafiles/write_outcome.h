#pragma once
// What a guarded write's outcome means, in one place: whether the file changed, which restore
// point keeps its bytes before (if any), whether trying again may help, and why. The window
// (editor/form) and fbedit word the same facts each in their own language.
#include <optional>
#include <string>

#include "base/paths.h"
#include "datafiles/guarded_write.h"

namespace datafiles {

struct WriteSummary {
  enum class File {
    Untouched,      // nothing of ours reached the file
    MaybePartly,    // the write failed: some of our bytes may be in it
    Written,        // our bytes reached it (and, unless the status says otherwise, stayed)
  };
  File file = File::Untouched;
  // The restore point that keeps the file's bytes before; nullopt: no restore point was made.
  std::optional<std::string> pointId;
  // Trying again may succeed: another writer was busy, the file was held or changed meanwhile
  // (read it again first).
  bool worthRetrying = false;
  // Only PlayList.dat's line went wrong: the save itself is written.
  bool onlySlotListFailed = false;
  OverwriteStatus why = OverwriteStatus::CannotOpen;
};
WriteSummary Summarize(const OverwriteOutcome& outcome);

// Why the writers' lock in a folder cannot be taken, looked at after it failed.
enum class LockTrouble {
  NoFolder,            // the folder for it cannot be made
  FolderInItsPlace,    // a folder stands where the lock file should be
  NotARegularFile,     // a link, a device or the like stands there
  CannotOpenOrLock,    // no rights, or the file system refuses the lock
};
LockTrouble LockTroubleIn(const base::PathString& folder);
const char* LockTroubleUtf8(LockTrouble trouble);  // for a person, in English
// The lock file of a folder.
base::PathString LockFileIn(const base::PathString& folder);

}  // namespace datafiles
