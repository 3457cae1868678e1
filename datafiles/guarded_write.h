#pragma once
// The one way a game file is overwritten, by the window and by fbedit alike: one guarded
// transaction.
//
//  1. The writers' lock is taken (writer_lock.h): no other copy of the program, and no other
//     fbedit, writes a game file, PlayList.dat or a restore point until this one is done.
//     When the lock in the store cannot be taken (a folder in its place, no rights), the
//     caller is asked as when no restore point can be made: yes writes with the lock beside
//     the target and no restore point, no writes nothing.
//  2. Every check that needs no write comes first: the slot list, when the caller asks for it.
//  3. The target's bytes, read without holding it, must be the bytes the caller read;
//     otherwise another program (the game) wrote it meanwhile and nothing is written.
//  4. Those very bytes (and PlayList.dat's) go into the restore point. When PlayList.dat
//     cannot be kept, the save is kept alone and the caller asked.
//  5. Only now is the target opened and held (an existing regular file; on Windows others may
//     only read it meanwhile), for milliseconds however full the store: the same file as read
//     before, its bytes compared once more through that handle (a change in between refuses
//     and takes the point back), written over the start of the file, read back; released,
//     it is flushed through a handle that stops no write of the game's before any success.
//  6. The path must still name the file written, and hold what was written; otherwise the
//     outcome says so: the command never reports a write that did not stay.
//  7. Then, with the target released, the older restore points are pruned, and the slot's line
//     of PlayList.dat, read again just before it is replaced, is rewritten.
//  8. The lock is released.
//
// Against a writer that takes no lock (the game), no program can promise more than this:
// the file is compared right before it is written and read back right after, so a write of
// the game's before ours is refused and kept, and one right after ours is reported.
#include <chrono>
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
  Written,             // written, read back, and the line rewritten when asked
  Busy,                // another of our writers held the lock too long: nothing written
  LockFailed,          // the lock could not be taken, and writing without it was not wanted
  CannotOpen,          // not there, not a regular file, no rights, or held by another program
  Changed,             // not the bytes the caller read: nothing written
  SlotListRefused,     // PlayList.dat cannot take the line: nothing written
  NoRestorePoint,      // none could be made, and writing without one was not wanted
  WriteFailed,         // the write or its flush failed: the file may be partly written
  ReplacedAfterWrite,  // written, but the path names another file now, or none
  ChangedAfterWrite,   // written, but the file no longer holds what was written
  SlotListFailed,      // written, but not its line of PlayList.dat
};

struct OverwriteOutcome {
  OverwriteStatus status = OverwriteStatus::CannotOpen;
  base::PathString finalPath;          // the file the path finally names (links resolved)
  std::optional<RestorePoint> point;   // the restore point made and kept, if any
  BackupFailure backupFailure;         // why none (or not all) could be made, or the lock not taken
  std::string slotListMessageSjis;     // the program's message for SlotListRefused/Failed
  FileTime lastWrite;                  // of the file written
  std::string fileNow;                 // the whole file as written
  // How long the target was held open (others kept from writing it on Windows).
  std::chrono::microseconds heldFor{0};
  // Our bytes reached the file (whatever happened after): Written, SlotListFailed,
  // ReplacedAfterWrite, ChangedAfterWrite. Not a failed write (see write_outcome.h).
  bool written() const;
};

OverwriteOutcome OverwriteGameFile(OverwriteRequest request);

// A restore under the same lock: the files `point` would overwrite are read as they are now
// and kept in a restore point of their own first (unless `keepRestorePoint` is false;
// `writeWithoutRestorePoint` asked as above, also when the lock cannot be taken), then every
// file is written back through a held handle (RestorePointStore::WriteBack), unless another
// program changed it after it was kept or it cannot be read whole. The point is looked up
// again under the lock (PointGone: pruned before); no other process prunes it meanwhile. The
// older points are pruned once the files are written back; a restore that wrote nothing
// takes its own point back and evicts nothing.
struct GuardedRestoreOutcome {
  enum class Status { Done, Busy, LockFailed, NoRestorePoint, PointGone };
  Status status = Status::Done;
  BackupFailure backupFailure;
  std::optional<RestorePoint> point;  // the point this restore made and kept, if any
  RestorePointStore::WriteBackOutcome writeBack;
};
GuardedRestoreOutcome RestoreGuarded(RestorePointStore& store, const RestorePoint& point, bool keepRestorePoint,
                                     const std::function<bool(const BackupFailure&)>& writeWithoutRestorePoint);

}  // namespace datafiles
