// The store of restore points: making one (each copy written, read back and listed in the
// manifest, written last), listing and finding them, and pruning the oldest.
#include "datafiles/restore_point.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "datafiles/backup_folder.h"
#include "datafiles/restore_manifest.h"
#include "datafiles/restore_point_registry.h"
#include "datafiles/restore_time.h"
#include "datafiles/writer_lock.h"

namespace datafiles {
namespace {

BackupFailure Failure(const char* reasonUtf8, base::PathString path,
                      BackupFailure::Kind kind = BackupFailure::Kind::MakingRestorePoint) {
  return BackupFailure{kind, reasonUtf8, std::move(path), std::nullopt};
}

// Writes `bytes` as a new file and reads it back: true only when the medium has them.
bool WriteChecked(const base::PathString& path, const std::string& bytes) {
  if (!fs::WriteNewFile(path, bytes)) return false;
  const std::optional<std::string> back = fs::ReadWholeFileBounded(path, bytes.size());
  return back && *back == bytes;
}

base::PathString ManifestPath(const base::PathString& folder) {
  return fs::Join(folder, fs::PathFromUtf8(kManifestName));
}

std::optional<RestorePoint> ReadPoint(const base::PathString& folder, const std::string& id) {
  const std::optional<std::string> manifest = fs::ReadWholeFileBounded(ManifestPath(folder), kMaxManifestBytes);
  return manifest ? ParseManifest(id, *manifest) : std::nullopt;
}

// The complete points a scan of a store found, by their folder's name, with the folder's last
// change as the scan saw it. A complete point is never written again (its manifest is written
// last, once); its folder changes only when it is removed. So a later scan that sees the folder
// with the same last change takes the point from here instead of reading its manifest again:
// a save in a full store reads 200 manifests otherwise, twice (numbering, then pruning), which
// under wine takes hundreds of milliseconds. A point is kept only when its folder had not
// changed for two seconds when its manifest was read, so that a later change (a removal)
// shows in the folder's time even where that is counted in whole seconds. Kept per store
// folder, for the folders of the latest scan only.
struct KnownPoint {
  int64_t folderModified = 0;
  RestorePoint point;
  int64_t createdUtc = 0;
};
using KnownPoints = std::map<std::string, KnownPoint>;
struct KnownStores {
  std::mutex mutex;
  std::map<base::PathString, KnownPoints> byRoot;
};
KnownStores& Known() {
  static KnownStores known;
  return known;
}

}  // namespace

std::optional<RestorePointStore> RestorePointStore::AtDefaultRoot() {
  std::optional<base::PathString> root = DefaultBackupRoot();
  if (!root) return std::nullopt;
  return RestorePointStore(std::move(*root));
}

base::PathString RestorePointStore::FolderOf(const RestorePoint& point) const {
  return fs::Join(root_, fs::PathFromUtf8(point.id));
}

base::PathString RestorePointStore::CopyOf(const RestorePoint& point, const RestoreFile& file) const {
  return fs::Join(FolderOf(point), file.copy);
}

struct RestorePointStore::Scan {
  fs::FolderListing::Status status = fs::FolderListing::Status::Missing;
  struct Complete {
    RestorePoint point;
    int64_t createdUtc = 0;
  };
  std::vector<Complete> complete;       // newest first
  std::vector<std::string> unreadable;  // by name, latest first
  struct Unfinished {
    std::string id;
    int64_t modifiedUtc = 0;
  };
  std::vector<Unfinished> unfinished;
};

namespace {

// Newest first. Numbered points by their number: the order they were made in, whatever the
// clock said. Points of older versions (no number) rank before every numbered one, by the
// instant in "created"; within one second the name's milliseconds (and its "-NN") tell the
// order: they are the same in every time zone, unlike the rest of the name.
bool NewerFirst(const RestorePointStore::Scan::Complete& a, const RestorePointStore::Scan::Complete& b) {
  if (a.point.sequence.has_value() != b.point.sequence.has_value()) return a.point.sequence.has_value();
  if (a.point.sequence && *a.point.sequence != *b.point.sequence) return *a.point.sequence > *b.point.sequence;
  if (a.createdUtc != b.createdUtc) return a.createdUtc > b.createdUtc;
  const std::string subA = a.point.id.substr(16), subB = b.point.id.substr(16);
  return subA != subB ? subA > subB : a.point.id > b.point.id;
}

}  // namespace

MadeRestorePoint RestorePointStore::Make(RestoreAction action, const std::vector<base::PathString>& paths) {
  std::vector<KeptFile> files;
  for (const base::PathString& path : paths) files.push_back({path, std::nullopt});
  return Make(action, std::move(files));
}

MadeRestorePoint RestorePointStore::MakeFromBytes(RestoreAction action, const std::vector<KeptBytes>& files) {
  std::vector<KeptFile> kept;
  for (const KeptBytes& file : files) {
    // Two different contents for one file: which one to keep is unknown.
    if (std::count_if(files.begin(), files.end(), [&](const KeptBytes& f) { return f.path == file.path; }) > 1) {
      MadeRestorePoint result;
      result.failure = Failure("the file is named twice", file.path);
      return result;
    }
    kept.push_back({file.path, file.bytes});
  }
  return Make(action, std::move(kept));
}

MadeRestorePoint RestorePointStore::Make(RestoreAction action, std::vector<KeptFile> files, bool prune) {
  MadeRestorePoint result;
  const auto fail = [&](BackupFailure why) {
    result.outcome = MadeRestorePoint::Outcome::Failed;
    result.failure = std::move(why);
    return result;
  };

  // Only full paths in UTF-8: the manifest must name the same file from wherever it is read.
  std::vector<KeptFile> present;
  for (KeptFile& file : files) {
    if (!base::IsAbsolutePath(file.path)) return fail(Failure("the path is not a full path", file.path));
    const std::optional<std::string> utf8 = fs::Utf8FromPath(file.path);
    if (!utf8 || !IsUtf8(*utf8)) return fail(Failure("the path cannot be written as UTF-8", file.path));
    if (std::any_of(present.begin(), present.end(), [&](const KeptFile& p) { return p.path == file.path; })) continue;
    // A file that is not there has nothing to keep; one that is there must be read whole.
    if (!file.bytes) {
      FileNow now = ReadFileNow(file.path);
      if (now.absent() || fs::IsRealFolder(file.path)) continue;  // a folder is no file to keep
      if (!now.readable()) return fail(Failure(now.whyNotReadUtf8(), file.path));
      file.bytes = std::move(now.bytes);
    }
    present.push_back(std::move(file));
  }
  if (present.empty()) {
    result.outcome = MadeRestorePoint::Outcome::NothingToKeep;
    return result;
  }
  if (!fs::MakeFolders(root_)) return fail(Failure("the backup folder cannot be made", root_));
  // Numbering and pruning happen under the writers' lock, so that no other copy of the
  // program numbers the same, or removes a point a running command still needs.
  const WriterLock lock = WriterLock::Acquire(root_);
  if (lock.status() == WriterLock::Status::Busy)
    return fail(Failure("another FB_EDIT is writing (the lock stayed held)", root_));
  if (!lock.held()) return fail(Failure("the lock of the backup folder cannot be taken", root_));
  const Scan before = ScanRoot();
  if (before.status == fs::FolderListing::Status::Unreadable)
    return fail(Failure("the backup folder cannot be read", root_));

  // A name of its own: the folder is made by the call that fails when it exists, so two
  // commands in the same millisecond, or two copies of the program, never share one.
  const fs::LocalNow now = clock_();
  RestorePoint point;
  point.action = action;
  point.version = kProgramVersion;
  point.created = CreatedOf(now);
  uint64_t sequence = 0;
  for (const Scan::Complete& c : before.complete) sequence = std::max(sequence, c.point.sequence.value_or(0));
  point.sequence = sequence + 1;
  const std::string base = IdOf(now);
  bool made = false;
  for (int n = 0; n < 100 && !made; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%02d", n);
    point.id = n == 0 ? base : base + suffix;
    switch (fs::MakeNewFolder(FolderOf(point))) {
      case fs::NewFolder::Created:
        made = true;
        break;
      case fs::NewFolder::Exists:
        break;
      case fs::NewFolder::Failed:
        return fail(Failure("the backup folder cannot be made", FolderOf(point)));
    }
  }
  if (!made) return fail(Failure("the backup folder cannot be made", FolderOf(point)));
  const base::PathString folder = FolderOf(point);
  const auto abandon = [&](BackupFailure why) {
    fs::RemoveFlatFolder(folder);
    return fail(std::move(why));
  };

  Happens(Moment::MakingPoint);
  for (KeptFile& kept : present) {
    RestoreFile file;
    file.path = kept.path;
    file.size = kept.bytes->size();
    file.copy = base::FileNamePart(kept.path);
    // Two files of one name from different folders: the second copy is numbered.
    for (int n = 2; std::any_of(point.files.begin(), point.files.end(),
                                [&](const RestoreFile& f) { return f.copy == file.copy; });
         ++n) {
      file.copy = fs::PathFromUtf8(std::to_string(n) + "-") + base::FileNamePart(kept.path);
    }
    if (!IsPlainFileName(file.copy)) return abandon(Failure("the file's name cannot be kept", kept.path));
    if (!WriteChecked(CopyOf(point, file), *kept.bytes))
      return abandon(Failure("the copy cannot be written", CopyOf(point, file)));
    point.files.push_back(std::move(file));
  }

  // The manifest appears whole or not at all: a crash leaves an unfinished folder, never a
  // half-written manifest. It must read back as the point it describes: a manifest this
  // version would not believe is no restore point.
  const std::optional<std::string> manifest = ManifestJson(point);
  if (!manifest) return abandon(Failure("a path cannot be written as UTF-8", folder));
  const std::optional<RestorePoint> parsed = ParseManifest(point.id, *manifest);
  if (!parsed || parsed->created != point.created || parsed->files.size() != point.files.size())
    return abandon(Failure("the manifest would not be readable", folder));
  const base::PathString manifestPath = ManifestPath(folder);
  const std::optional<std::string> back =
      fs::ReplaceWholeFile(manifestPath, *manifest, fs::Target::MayCreate) == fs::ReplaceResult::Replaced
          ? fs::ReadWholeFileBounded(manifestPath, manifest->size())
          : std::nullopt;
  if (!back || *back != *manifest) return abandon(Failure("the manifest cannot be written", folder));

  ProtectMadePoint(point.id);
  if (prune) {
    Prune(before, point);
  } else {
    scanBeforeMade_ = std::make_shared<const Scan>(before);
    scanHold_ = CurrentWriterLockHold();
  }
  result.outcome = MadeRestorePoint::Outcome::Made;
  result.point = std::move(point);
  return result;
}

RestorePointStore::Scan RestorePointStore::ScanRoot() const {
  Scan scan;
  const fs::FolderListing listing = fs::ListSubFolders(root_);
  scan.status = listing.status;
  KnownPoints known;
  {
    std::lock_guard<std::mutex> guard(Known().mutex);
    known = Known().byRoot[root_];
  }
  KnownPoints seen;
  const int64_t now = UtcSecondsOf(fs::Now());  // the real clock, the one the folders' times follow
  for (const fs::SubFolder& folder : listing.folders) {
    const std::optional<std::string> id = fs::Utf8FromPath(folder.name);
    if (!id || !IsRestorePointId(*id)) continue;  // not a restore point: not ours
    // Unchanged since a scan found it complete: the same point (no time known: read again).
    if (const auto it = known.find(*id); it != known.end() && folder.modifiedUtcSeconds != 0 &&
                                         it->second.folderModified == folder.modifiedUtcSeconds) {
      scan.complete.push_back({it->second.point, it->second.createdUtc});
      seen.insert(*it);
      continue;
    }
    const base::PathString path = fs::Join(root_, folder.name);
    if (!fs::AnythingAt(ManifestPath(path))) {
      scan.unfinished.push_back({*id, folder.modifiedUtcSeconds});
    } else if (std::optional<RestorePoint> point = ReadPoint(path, *id)) {
      const int64_t created = UtcSecondsOfCreated(point->created).value_or(0);
      if (folder.modifiedUtcSeconds != 0 && now - folder.modifiedUtcSeconds >= 2)
        seen[*id] = KnownPoint{folder.modifiedUtcSeconds, *point, created};
      scan.complete.push_back({std::move(*point), created});
    } else {
      scan.unreadable.push_back(*id);
    }
  }
  if (listing.status == fs::FolderListing::Status::Listed) {
    std::lock_guard<std::mutex> guard(Known().mutex);
    Known().byRoot[root_] = std::move(seen);
  }
  std::sort(scan.complete.begin(), scan.complete.end(), NewerFirst);
  std::sort(scan.unreadable.begin(), scan.unreadable.end(), std::greater<>());
  return scan;
}

void RestorePointStore::Prune(const Scan& before, const RestorePoint& made) {
  Happens(Moment::Pruning);
  if (before.status != fs::FolderListing::Status::Listed && before.status != fs::FolderListing::Status::Missing)
    return;
  // The scan before the point was made, and the point: the newest of all.
  std::vector<const RestorePoint*> complete{&made};
  for (const Scan::Complete& c : before.complete) complete.push_back(&c.point);
  std::set<std::string> kept = ProtectedIds();
  kept.insert(made.id);
  // Protected points count among the kept ones; the newest of the others fill the rest.
  size_t count = 0;
  for (const RestorePoint* p : complete) count += kept.count(p->id);
  for (const RestorePoint* p : complete) {
    if (kept.count(p->id) != 0) continue;
    if (count < kRestorePointsKept)
      ++count;
    else
      fs::RemoveFlatFolder(fs::Join(root_, fs::PathFromUtf8(p->id)));
  }
  // Age by the folder's own last change against the time now: a clock gone back makes
  // nothing old.
  const int64_t now = UtcSecondsOf(clock_());
  for (const Scan::Unfinished& u : before.unfinished) {
    const base::PathString folder = fs::Join(root_, fs::PathFromUtf8(u.id));
    if (kept.count(u.id) == 0 && now - u.modifiedUtc > kUnfinishedGraceSeconds && !fs::AnythingAt(ManifestPath(folder)))
      fs::RemoveFlatFolder(folder);
  }
}

void RestorePointStore::PruneAfter(const RestorePoint& made) {
  const WriterLock lock = WriterLock::Acquire(root_);
  const std::shared_ptr<const Scan> kept = std::exchange(scanBeforeMade_, nullptr);
  if (!lock.held()) return;
  // Held since Make scanned (the same hold): no other writer has changed the store meanwhile.
  Scan scan = kept && scanHold_ != 0 && scanHold_ == CurrentWriterLockHold() ? *kept : ScanRoot();
  scan.complete.erase(std::remove_if(scan.complete.begin(), scan.complete.end(),
                                     [&](const Scan::Complete& c) { return c.point.id == made.id; }),
                      scan.complete.end());
  Prune(scan, made);
}

RestorePointListing RestorePointStore::ListAll() const {
  Scan scan = ScanRoot();
  RestorePointListing listing;
  listing.readable = scan.status != fs::FolderListing::Status::Unreadable;
  for (Scan::Complete& c : scan.complete) listing.points.push_back(std::move(c.point));
  listing.unreadable = std::move(scan.unreadable);
  return listing;
}

std::vector<RestorePoint> RestorePointStore::List() const { return ListAll().points; }

bool RestorePointStore::Readable() const {
  return fs::ListSubFolders(root_).status != fs::FolderListing::Status::Unreadable;
}

std::optional<RestorePoint> RestorePointStore::Find(const std::string& id) const {
  if (!IsRestorePointId(id)) return std::nullopt;
  const base::PathString folder = fs::Join(root_, fs::PathFromUtf8(id));
  if (!fs::IsRealFolder(folder)) return std::nullopt;  // a link leads somewhere not ours
  return ReadPoint(folder, id);
}

std::optional<std::string> RestorePointStore::ReadCopy(const RestorePoint& point, const RestoreFile& file) const {
  std::optional<std::string> bytes = fs::ReadWholeFileBounded(CopyOf(point, file), file.size);
  if (!bytes || bytes->size() != file.size) return std::nullopt;
  return bytes;
}

}  // namespace datafiles
