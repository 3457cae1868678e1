#pragma once
// The one way a game file is overwritten, by the window and by fbedit alike: one guarded
// transaction.
//
//  1. The writers' lock is taken (writer_lock.h): no other copy of the program, and no other
//     fbedit, writes a game file, PlayList.dat or a restore point until this one is done.
//  2. Every check that needs no write comes first: the target opened once and held (an
//     existing regular file; on Windows others may only read it meanwhile), its slot list
//     checked when the caller asks for that.
//  3. The target's bytes, read through that handle, must be the bytes the caller read;
//     otherwise another program (the game) wrote it meanwhile and nothing is written.
//  4. Those very bytes (and PlayList.dat's) go into the restore point.
//  5. The bytes are compared once more, immediately before the write (making the point takes
//     time), then written over the start of the file, flushed, and read back.
//  6. The path must still name the file written, and hold what was written; otherwise the
//     outcome says so: the command never reports a write that did not stay.
//  7. The slot's line of PlayList.dat, read again just before it is replaced.
//  8. The lock is released, after the restore points were pruned (inside step 4).
//
// Against a writer that takes no lock (the game), no program can promise more than this:
// the file is compared right before it is written and read back right after, so a write of
// the game's before ours is refused and kept, and one right after ours is reported.
#include <functional>
#include <optional>
#include <string>

#include "base/paths.h"
#include "datafiles/file_time.h"
#include "datafiles/restore_point.h"
#include "datafiles/slot_list.h"

namespace datafiles {

struct OverwriteRequest {
  base::PathString path;  // a full path
  std::string expected;   // the whole file as the caller read it
  std::string bytes;      // written from offset 0; bytes after them keep their values
  RestoreAction action = RestoreAction::Save;

  // The restore point: kept in `store` unless `keepRestorePoint` is false. When none can be
  // made, `writeWithoutRestorePoint` is asked (the target is not held meanwhile, and is
  // compared again afterwards); without it, nothing is written.
  bool keepRestorePoint = true;
  std::optional<RestorePointStore> store;
  std::function<bool(const BackupFailure&)> writeWithoutRestorePoint;

  // The slot's line of PlayList.dat in the target's folder (as `path` names it).
  enum class SlotList {
    Leave,     // not touched
    IfThere,   // rewritten when the folder has a PlayList.dat; every check before any write
    Afterwards // always rewritten, checked only once the file is written (the window's order
               // of messages); a name with control bytes is still refused before
  };
  SlotList slotList = SlotList::Leave;
  int year = 0, month = 0, day = 0;  // the in-game date for the line
};

enum class OverwriteStatus {
  Written,            // written, read back, and the line rewritten when asked
  Busy,               // another of our writers held the lock too long: nothing written
  LockFailed,         // the lock could not be taken: nothing written
  CannotOpen,         // not there, not a regular file, no rights, or held by another program
  Changed,            // not the bytes the caller read: nothing written
  SlotListRefused,    // PlayList.dat cannot take the line: nothing written
  NoRestorePoint,     // none could be made, and writing without one was not wanted
  WriteFailed,        // the write failed (the old bytes are in the restore point)
  Replaced,           // written, but the path names another file now, or none
  ChangedAfterWrite,  // written, but the file no longer holds what was written
  SlotListFailed,     // written, but not its line of PlayList.dat
};

struct OverwriteOutcome {
  OverwriteStatus status = OverwriteStatus::CannotOpen;
  base::PathString finalPath;          // the file the path finally names (links resolved)
  std::optional<RestorePoint> point;   // the restore point made, if any
  BackupFailure backupFailure;         // why none could be made
  std::string slotListMessageSjis;     // the program's message for SlotListRefused/Failed
  FileTime lastWrite;                  // of the file written
  std::string fileNow;                 // the whole file as written
  // The file's bytes were changed (whatever else went wrong after).
  bool written() const {
    return status == OverwriteStatus::Written || status == OverwriteStatus::Replaced ||
           status == OverwriteStatus::ChangedAfterWrite || status == OverwriteStatus::SlotListFailed ||
           status == OverwriteStatus::WriteFailed;
  }
};

OverwriteOutcome OverwriteGameFile(OverwriteRequest request);

// A restore under the same lock: the files `point` would overwrite are kept in a restore
// point of their own first (unless `keepRestorePoint` is false; `writeWithoutRestorePoint`
// asked as above), then every file is written back, unless another program changed it after it
// was kept. The point is looked up again under the lock (PointGone: pruned before); no other
// process prunes it meanwhile.
struct GuardedRestoreOutcome {
  enum class Status { Done, Busy, LockFailed, NoRestorePoint, PointGone };
  Status status = Status::Done;
  BackupFailure backupFailure;
  RestorePointStore::WriteBackOutcome writeBack;
};
GuardedRestoreOutcome RestoreGuarded(RestorePointStore& store, const RestorePoint& point, bool keepRestorePoint,
                                     const std::function<bool(const BackupFailure&)>& writeWithoutRestorePoint);

}  // namespace datafiles
