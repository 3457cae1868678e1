#include "datafiles/guarded_write.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/text_encoding.h"
#include "datafiles/app_error.h"
#include "datafiles/file_access.h"
#include "datafiles/file_now.h"
#include "datafiles/file_system.h"
#include "datafiles/write_outcome.h"
#include "datafiles/writer_lock.h"

namespace datafiles {
namespace {

// The path still names the file held.
bool StillNames(const base::PathString& path, const GameFile& file) {
  const std::optional<GameFile::Identity> held = file.FileIdentity();
  const std::optional<GameFile::Identity> named = FileIdentityOf(path);
  return held && named && *held == *named;
}

// The writers' lock of the store (`folder`). When it cannot be had there at all (not merely
// busy), the person gets the choice they get without a restore point: yes takes the lock
// beside the target (`beside`) and writes without a point, no writes nothing.
struct LockTaken {
  std::optional<WriterLock> lock;
  bool busy = false;
  bool withoutRestorePoint = false;  // taken beside the target: no restore point
  BackupFailure failure;             // why not in the store
  bool declined = false;             // the person (or the caller) did not want to go on
};
LockTaken TakeWritersLock(const base::PathString& folder, const base::PathString& beside, bool wantRestorePoint,
                          const std::function<bool(const BackupFailure&)>& ask) {
  LockTaken taken;
  if (fs::MakeFolders(folder)) {
    taken.lock = WriterLock::Acquire(folder);
    if (taken.lock->held()) return taken;
    if (taken.lock->status() == WriterLock::Status::Busy) {
      taken.busy = true;
      return taken;
    }
    taken.lock.reset();
  }
  const LockTrouble trouble = LockTroubleIn(folder);
  taken.failure = trouble == LockTrouble::NoFolder
                      ? BackupFailure{BackupFailure::Kind::MakingRestorePoint, "the backup folder cannot be made", folder, std::nullopt}
                      : BackupFailure{BackupFailure::Kind::WriterLock, LockTroubleUtf8(trouble), LockFileIn(folder), std::nullopt};
  if (wantRestorePoint && (!ask || !ask(taken.failure))) {
    taken.declined = true;
    return taken;
  }
  taken.withoutRestorePoint = true;
  taken.lock = WriterLock::Acquire(beside);
  taken.busy = taken.lock->status() == WriterLock::Status::Busy;
  return taken;
}

}  // namespace

OverwriteOutcome OverwriteGameFile(OverwriteRequest request) {
  OverwriteOutcome outcome;
  const auto finish = [&](OverwriteStatus status) {
    outcome.status = status;
    return outcome;
  };
  if (!base::IsAbsolutePath(request.path)) return finish(OverwriteStatus::CannotOpen);
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(request.path);
  if (!parts) return finish(OverwriteStatus::CannotOpen);
  const std::string nameSjis = base::SjisFromPath(parts->fileName);
  const base::PathString listPath = SlotListPath(parts->folder);

  LockTaken taken = TakeWritersLock(request.store ? request.store->Root() : WriterLockFolderFor(request.path),
                                    parts->folder, request.keepRestorePoint, request.writeWithoutRestorePoint);
  if (taken.busy) return finish(OverwriteStatus::Busy);
  if (taken.declined) {
    outcome.backupFailure = taken.failure;
    return finish(taken.failure.kind == BackupFailure::Kind::WriterLock ? OverwriteStatus::LockFailed
                                                                        : OverwriteStatus::NoRestorePoint);
  }
  if (!taken.lock || !taken.lock->held()) {
    outcome.backupFailure = taken.failure;
    return finish(OverwriteStatus::LockFailed);
  }
  if (taken.withoutRestorePoint) {
    outcome.backupFailure = taken.failure;
    request.keepRestorePoint = false;
  }

  // Everything that can be checked before writing is checked before.
  // Named by its final path; where the system cannot give one (a RAM disk), by the path given.
  std::optional<base::PathString> finalPath = FinalPathOf(request.path);
  // A file marked read-only is not written, as Windows refuses it to everyone (wine and a
  // privileged process would let the write through).
  if (!fs::FileExists(request.path) || IsReadOnlyFile(request.path)) return finish(OverwriteStatus::CannotOpen);
  if (!finalPath) finalPath = request.path;
  outcome.finalPath = *finalPath;
  bool touchList = request.slotList == OverwriteRequest::SlotList::Afterwards;
  if (request.slotList == OverwriteRequest::SlotList::IfThere && fs::AnythingAt(listPath)) {
    const SlotListCheck check = CheckSlotListEntry(nameSjis, parts->folder);
    if (!check) {
      outcome.slotListMessageSjis = check.messageSjis;
      return finish(OverwriteStatus::SlotListRefused);
    }
    touchList = true;
  }
  if (touchList && !NameFitsSlotLine(nameSjis)) {
    outcome.slotListMessageSjis = CheckSlotListEntry(nameSjis, parts->folder).messageSjis;
    return finish(OverwriteStatus::SlotListRefused);
  }

  // The file as it is now, read without holding it: the restore point is made from these
  // bytes before the target is held, so that the game's own write is kept from the file for
  // milliseconds only, however full the store.
  const uint64_t limit = std::max<uint64_t>(kMaxKeptFileBytes, request.expected.size());
  const std::optional<GameFile::Identity> identity = FileIdentityOf(request.path);
  const FileNow before = ReadFileNow(request.path, limit);
  if (!identity || !before.readable()) return finish(OverwriteStatus::CannotOpen);
  if (before.bytes != request.expected) return finish(OverwriteStatus::Changed);

  // A refusal from here on takes the point back (it kept the bytes of an edit that never
  // happened), and evicts nothing: older points are pruned only once the write is done.
  const auto refuse = [&](OverwriteStatus status) {
    if (outcome.point && request.store) {
      fs::RemoveFlatFolder(request.store->FolderOf(*outcome.point));
      outcome.point.reset();
    }
    return finish(status);
  };

  // The restore point holds the very bytes just compared. It is recorded by the final path:
  // a restore writes back to the file itself, wherever a link or /dev/stdin led.
  if (request.keepRestorePoint) {
    std::vector<RestorePointStore::KeptFile> kept{{*finalPath, request.expected}};
    if (touchList) kept.push_back({listPath, std::nullopt});
    MadeRestorePoint made;
    if (request.store) {
      made = request.store->Make(request.action, kept, false);
      // PlayList.dat cannot be kept (held by the game, unreadable): the save is kept alone,
      // and the question names the list.
      if (!made && touchList && made.failure.path == listPath) {
        const MadeRestorePoint alone = request.store->Make(request.action, {kept.front()}, false);
        if (alone.point) {
          outcome.point = alone.point;
          made.failure.othersKeptIn = alone.point->id;
        }
      }
    } else {
      made.failure = {BackupFailure::Kind::MakingRestorePoint, "no folder for restore points is known", {}, std::nullopt};
    }
    if (made.point) outcome.point = made.point;
    if (!made) {
      outcome.backupFailure = made.failure;
      // Nothing is held while the person answers.
      if (!request.writeWithoutRestorePoint || !request.writeWithoutRestorePoint(made.failure))
        return refuse(OverwriteStatus::NoRestorePoint);
    }
  }

  // Held from here to the read-back: the same file as read before, with the same bytes. The
  // writes are not written through while it is held: the file is flushed once released.
  const auto heldSince = std::chrono::steady_clock::now();
  std::optional<GameFile> file = GameFile::OpenHeldTarget(request.path, GameFile::Writes::Buffered);
  const auto released = [&] {
    file.reset();
    outcome.heldFor = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - heldSince);
  };
  if (!file) return refuse(fs::AnythingAt(request.path) ? OverwriteStatus::CannotOpen : OverwriteStatus::Changed);
  if (file->FileIdentity() != identity || !StillNames(request.path, *file)) {
    released();
    return refuse(OverwriteStatus::Changed);
  }
  const FileNow held = ReadFileNow(*file, limit);
  if (!SameFileNow(held, before)) {
    released();
    return refuse(held.readable() ? OverwriteStatus::Changed : OverwriteStatus::CannotOpen);
  }
  // Nothing slow between that comparison and the write.
  const auto* data = reinterpret_cast<const uint8_t*>(request.bytes.data());
  const bool wrote = file->WriteFromStart(data, request.bytes.size());
  if (request.store) request.store->Happens(RestorePointStore::Moment::Written);
  outcome.fileNow = request.bytes;
  if (request.expected.size() > request.bytes.size()) outcome.fileNow += request.expected.substr(request.bytes.size());
  const std::optional<FileTime> lastWrite = wrote ? file->LastWriteTime() : std::nullopt;
  const std::optional<std::string> back = lastWrite ? file->ReadAll(outcome.fileNow.size()) : std::nullopt;
  const bool stillNamed = StillNames(request.path, *file);
  released();
  // Flushed through a handle that stops no write of the game's, before any success is
  // reported. A file no longer named by the path (the game replaced it the moment after) is
  // reported as replaced.
  const FlushResult flushed =
      wrote && lastWrite && stillNamed ? FlushNamedFile(request.path, *identity) : FlushResult::Failed;

  // Written (or tried): the older points may go now.
  if (outcome.point && request.store) request.store->PruneAfter(*outcome.point);
  if (!wrote || !lastWrite) return finish(OverwriteStatus::WriteFailed);
  outcome.lastWrite = *lastWrite;
  if (!stillNamed || flushed == FlushResult::NotThatFile) return finish(OverwriteStatus::ReplacedAfterWrite);
  if (!back || *back != outcome.fileNow) return finish(OverwriteStatus::ChangedAfterWrite);
  if (flushed != FlushResult::Flushed) return finish(OverwriteStatus::WriteFailed);

  if (touchList) {
    try {
      WriteSlotListEntry(nameSjis, parts->folder, request.year, request.month, request.day, *lastWrite);
    } catch (const AppError& e) {
      outcome.slotListMessageSjis = e.what();
      return finish(OverwriteStatus::SlotListFailed);
    }
  }
  return finish(OverwriteStatus::Written);
}

GuardedRestoreOutcome RestoreGuarded(RestorePointStore& store, const RestorePoint& point, bool keepRestorePoint,
                                     const std::function<bool(const BackupFailure&)>& writeWithoutRestorePoint) {
  GuardedRestoreOutcome outcome;
  // The chosen point and the one made here outlive any pruning, in this process (the
  // command) and in every other (the lock).
  const RestorePointCommand command({point.id});
  const std::optional<base::SplitPath> first =
      point.files.empty() ? std::nullopt : base::SplitAtLastSeparator(point.files.front().path);
  LockTaken taken = TakeWritersLock(store.Root(), first ? first->folder : store.Root(), keepRestorePoint,
                                    writeWithoutRestorePoint);
  const auto finish = [&](GuardedRestoreOutcome::Status status) {
    outcome.status = status;
    return outcome;
  };
  if (taken.busy) return finish(GuardedRestoreOutcome::Status::Busy);
  if (taken.declined || !taken.lock || !taken.lock->held()) {
    outcome.backupFailure = taken.failure;
    return finish(taken.failure.kind == BackupFailure::Kind::MakingRestorePoint && taken.declined
                      ? GuardedRestoreOutcome::Status::NoRestorePoint
                      : GuardedRestoreOutcome::Status::LockFailed);
  }
  if (taken.withoutRestorePoint) {
    outcome.backupFailure = taken.failure;
    keepRestorePoint = false;
  }
  // Under the lock the chosen point is looked up again: another command may have pruned it
  // before this one took the lock.
  const std::optional<RestorePoint> still = store.Find(point.id);
  if (!still) return finish(GuardedRestoreOutcome::Status::PointGone);
  // What each file holds now is what the point of this restore keeps, and what the write-back
  // must still find there. A file that cannot be read whole is kept nowhere, and left alone.
  RestorePointStore::ExpectedFiles expected;
  std::vector<RestorePointStore::KeptFile> kept;
  for (const RestoreFile& f : still->files) {
    FileNow now = ReadFileNow(f.path);
    if (now.readable()) kept.push_back({f.path, now.bytes});
    expected.emplace_back(f.path, std::move(now));
  }
  if (keepRestorePoint) {
    const MadeRestorePoint made = store.Make(RestoreAction::Restore, std::move(kept), false);
    if (!made) {
      outcome.backupFailure = made.failure;
      if (!writeWithoutRestorePoint || !writeWithoutRestorePoint(made.failure))
        return finish(GuardedRestoreOutcome::Status::NoRestorePoint);
    }
    outcome.point = made.point;
  }
  outcome.writeBack = store.WriteBack(*still, expected);
  if (outcome.point) {
    // Nothing written back: the point kept bytes that are all still where they were.
    if (outcome.writeBack.restored.empty()) {
      fs::RemoveFlatFolder(store.FolderOf(*outcome.point));
      outcome.point.reset();
    } else {
      store.PruneAfter(*outcome.point);
    }
  }
  return finish(GuardedRestoreOutcome::Status::Done);
}

}  // namespace datafiles
