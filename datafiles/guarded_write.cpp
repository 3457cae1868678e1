#include "datafiles/guarded_write.h"

#include <utility>

#include "base/text_encoding.h"
#include "datafiles/app_error.h"
#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/writer_lock.h"

namespace datafiles {
namespace {

WriterLock LockFor(const base::PathString& path, const std::optional<RestorePointStore>& store) {
  if (store && fs::MakeFolders(store->Root())) return WriterLock::Acquire(store->Root());
  return WriterLock::Acquire(WriterLockFolderFor(path));
}

// The file's bytes through the held handle, when they are exactly `expected`.
enum class Compare { Same, Different, Unreadable };
Compare CompareHeld(GameFile& file, const std::string& expected) {
  const std::optional<uint64_t> size = file.Size();
  if (!size) return Compare::Unreadable;
  if (*size != expected.size()) return Compare::Different;
  const std::optional<std::string> now = file.ReadAll(expected.size());
  if (!now) return Compare::Unreadable;
  return *now == expected ? Compare::Same : Compare::Different;
}

// The path still names the file held.
bool StillNames(const base::PathString& path, const GameFile& file) {
  const std::optional<GameFile::Identity> held = file.FileIdentity();
  const std::optional<GameFile::Identity> named = FileIdentityOf(path);
  return held && named && *held == *named;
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

  const WriterLock lock = LockFor(request.path, request.store);
  if (lock.status() == WriterLock::Status::Busy) return finish(OverwriteStatus::Busy);
  if (!lock.held()) return finish(OverwriteStatus::LockFailed);

  // Everything that can be checked before writing is checked before.
  std::optional<GameFile> file = GameFile::OpenHeldTarget(request.path);
  // Named from the held file: where the system cannot name it (a RAM disk), by the path given.
  const std::optional<base::PathString> finalPath = file ? std::optional(file->FinalPath(request.path)) : std::nullopt;
  if (!file || !finalPath || !StillNames(request.path, *file)) return finish(OverwriteStatus::CannotOpen);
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

  switch (CompareHeld(*file, request.expected)) {
    case Compare::Same: break;
    case Compare::Different: return finish(OverwriteStatus::Changed);
    case Compare::Unreadable: return finish(OverwriteStatus::CannotOpen);
  }

  // The restore point holds the very bytes just compared. It is recorded by the final path:
  // a restore writes back to the file itself, wherever a link or /dev/stdin led.
  if (request.keepRestorePoint) {
    std::vector<RestorePointStore::KeptFile> kept{{*finalPath, request.expected}};
    if (touchList) kept.push_back({listPath, std::nullopt});
    MadeRestorePoint made;
    if (request.store) {
      // Older points are pruned only once the write is done: a refusal evicts nothing.
      made = request.store->Make(request.action, std::move(kept), false);
    } else {
      made.failure = {BackupFailure::Kind::MakingRestorePoint, "no folder for restore points is known", {}};
    }
    if (made.point) outcome.point = made.point;
    if (!made) {
      outcome.backupFailure = made.failure;
      // Nobody is kept from writing the file while the person answers.
      file.reset();
      if (!request.writeWithoutRestorePoint || !request.writeWithoutRestorePoint(made.failure))
        return finish(OverwriteStatus::NoRestorePoint);
      file = GameFile::OpenHeldTarget(request.path);
      if (!file || !StillNames(request.path, *file)) return finish(OverwriteStatus::CannotOpen);
    }
  }

  // Once more, immediately before the write: making the point took time. A refusal now
  // takes its point back (it kept the bytes of an edit that never happened).
  const auto refuse = [&](OverwriteStatus status) {
    if (outcome.point && request.store) {
      fs::RemoveFlatFolder(request.store->FolderOf(*outcome.point));
      outcome.point.reset();
    }
    return finish(status);
  };
  if (!StillNames(request.path, *file)) return refuse(OverwriteStatus::Changed);
  switch (CompareHeld(*file, request.expected)) {
    case Compare::Same: break;
    case Compare::Different: return refuse(OverwriteStatus::Changed);
    case Compare::Unreadable: return refuse(OverwriteStatus::CannotOpen);
  }
  // Written from here on: the older points may go.
  if (outcome.point && request.store) request.store->PruneAfter(*outcome.point);
  const auto* data = reinterpret_cast<const uint8_t*>(request.bytes.data());
  if (!file->WriteFromStart(data, request.bytes.size()) || !file->Sync()) return finish(OverwriteStatus::WriteFailed);
  outcome.fileNow = request.bytes;
  if (request.expected.size() > request.bytes.size()) outcome.fileNow += request.expected.substr(request.bytes.size());
  const std::optional<FileTime> lastWrite = file->LastWriteTime();
  if (!lastWrite) return finish(OverwriteStatus::WriteFailed);
  outcome.lastWrite = *lastWrite;
  const std::optional<std::string> back = file->ReadAll(outcome.fileNow.size());
  const bool stillNamed = StillNames(request.path, *file);
  file.reset();
  if (!stillNamed) return finish(OverwriteStatus::Replaced);
  if (!back || *back != outcome.fileNow) return finish(OverwriteStatus::ChangedAfterWrite);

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
  const WriterLock lock = WriterLock::Acquire(store.Root());
  if (lock.status() == WriterLock::Status::Busy) {
    outcome.status = GuardedRestoreOutcome::Status::Busy;
    return outcome;
  }
  if (!lock.held()) {
    outcome.status = GuardedRestoreOutcome::Status::LockFailed;
    return outcome;
  }
  // Under the lock the chosen point is looked up again: another command may have pruned it
  // before this one took the lock.
  const std::optional<RestorePoint> still = store.Find(point.id);
  if (!still) {
    outcome.status = GuardedRestoreOutcome::Status::PointGone;
    return outcome;
  }
  // What each file holds now is what the point of this restore keeps, and what the write-back
  // must still find there.
  RestorePointStore::ExpectedFiles expected;
  std::vector<RestorePointStore::KeptFile> kept;
  for (const RestoreFile& f : still->files) {
    std::optional<std::string> now =
        fs::FileExists(f.path) ? fs::ReadWholeFileBounded(f.path, kMaxKeptFileBytes) : std::nullopt;
    expected.emplace_back(f.path, now);
    if (now) kept.push_back({f.path, now});
  }
  if (keepRestorePoint) {
    const MadeRestorePoint made = store.Make(RestoreAction::Restore, std::move(kept));
    if (!made) {
      outcome.backupFailure = made.failure;
      if (!writeWithoutRestorePoint || !writeWithoutRestorePoint(made.failure)) {
        outcome.status = GuardedRestoreOutcome::Status::NoRestorePoint;
        return outcome;
      }
    }
  }
  outcome.writeBack = store.WriteBack(*still, &expected);
  return outcome;
}

}  // namespace datafiles
