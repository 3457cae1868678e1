#pragma once
// Restore points: before a command overwrites game files (a save, PlayList.dat, Memory.dat),
// it copies their current bytes into a folder of its own, so that every byte can be had back.
//
// A restore point is one folder under the backup root, named by the local time it was made
// ("20261213-101522-123", with "-01", "-02", ... when that name is taken), holding a copy of
// each file and the manifest "restore-point.json", which is written last. A folder of such a
// name without a manifest is unfinished (being written, or a crash while it was made) and is
// never offered. Only folders of exactly such names are ever looked at or removed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/version.h"
#include "datafiles/file_now.h"
#include "datafiles/file_system.h"

namespace datafiles {

// What the command that made a restore point was about to do.
enum class RestoreAction { SaveAs, Save, CgOn, CgOff, Restore, Edit, GameWrite, CopyCharacter };

// "save-as", "save", "cg-on", "cg-off", "restore", "edit" (fbedit set and max), "game-write"
// (a save the game overwrote while the window showed it), "copy-character" (fbedit copy): the
// manifest's names.
const char* RestoreActionName(RestoreAction action);
std::optional<RestoreAction> RestoreActionFromName(const std::string& name);

// The version the manifests carry.
constexpr char kProgramVersion[] = FB_EDIT_VERSION_TEXT;
// The newest restore points kept; older ones go once a new one is complete.
constexpr size_t kRestorePointsKept = 200;
constexpr char kManifestName[] = "restore-point.json";
// A manifest longer than this is none the program wrote, and is not read.
constexpr uint64_t kMaxManifestBytes = 1 << 20;
// An unfinished restore point younger than this may still be being written by another copy
// of the program, and is left alone.
constexpr int64_t kUnfinishedGraceSeconds = 10 * 60;

struct RestoreFile {
  base::PathString path;  // the original full path, where the copy goes back to
  uint64_t size = 0;
  base::PathString copy;  // the copy's file name inside the restore point's folder
};

struct RestorePoint {
  std::string id;       // the folder's name
  std::string created;  // local time with its UTC offset, "2026-12-13T10:15:22+09:00"
  RestoreAction action = RestoreAction::Save;
  std::string version;
  std::vector<RestoreFile> files;  // never empty
  // The order the points were made in, given under the writers' lock; a point of an older
  // version has none and ranks before every numbered one.
  std::optional<uint64_t> sequence;
};

// Why a restore point could not be made or a restore did not complete.
struct BackupFailure {
  // For a restore: the copy in the restore point was unusable, the file is read-only, or it
  // could not be written back. WriterLock: the writers' lock in the store cannot be taken
  // (`path` is the lock file), so no restore point can be made there. Anything else concerns
  // making a restore point.
  enum class Kind { MakingRestorePoint, CopyDamaged, ReadOnly, CannotWriteBack, WriterLock };
  Kind kind = Kind::MakingRestorePoint;
  std::string reasonUtf8;  // what went wrong, for a person
  base::PathString path;   // the file or folder concerned
  // Some of the files could not be kept (`path`), the others were kept all the same in this
  // point (the save without its PlayList.dat).
  std::optional<std::string> othersKeptIn;
};

// What Make did. Converts to true unless it failed: a command may go on once its files are
// kept, or when there was none to keep.
struct MadeRestorePoint {
  enum class Outcome { Made, NothingToKeep, Failed };
  Outcome outcome = Outcome::Failed;
  std::optional<RestorePoint> point;  // when Made
  BackupFailure failure;              // when Failed
  explicit operator bool() const { return outcome != Outcome::Failed; }
};

// Everything the store's folder holds that is the program's.
struct RestorePointListing {
  // False when the store's folder is there but cannot be listed (no rights, a file in its
  // place). A folder not made yet is simply empty.
  bool readable = true;
  std::vector<RestorePoint> points;     // complete restore points, newest first
  std::vector<std::string> unreadable;  // ids of points whose manifest this version cannot read
};

class RestorePointStore {
 public:
  using Clock = std::function<fs::LocalNow()>;
  // `clock` names the restore points and tells their age; tests set it to make two commands
  // meet in one millisecond, or to let time pass.
  explicit RestorePointStore(base::PathString root, Clock clock = fs::Now)
      : root_(std::move(root)), clock_(std::move(clock)) {}
  // The moments at which another program may write the game's files while a command works:
  // a test plays that program here (the clock only tells the time).
  enum class Moment {
    MakingPoint,  // the point is being made: the files were read, not yet held
    Written,      // a guarded write has written the target, not yet read it back
    Pruning,      // the older points are being pruned
  };
  using Meanwhile = std::function<void(Moment)>;
  void SetMeanwhile(Meanwhile meanwhile) { meanwhile_ = std::move(meanwhile); }
  // Plays the test's other program, if any, at `moment` (nothing in the program itself).
  void Happens(Moment moment) const {
    if (meanwhile_) meanwhile_(moment);
  }
  // The store at DefaultBackupRoot() (backup_folder.h); nullopt when there is none.
  static std::optional<RestorePointStore> AtDefaultRoot();

  const base::PathString& Root() const { return root_; }
  base::PathString FolderOf(const RestorePoint& point) const;
  base::PathString CopyOf(const RestorePoint& point, const RestoreFile& file) const;

  // Copies the current bytes of each of `paths` (full paths) that exists into a new restore
  // point, under the writers' lock (nested when the caller holds it); each copy is written, flushed, read back and compared, and the manifest written
  // last. When none exists, no point is made. Then only the newest kRestorePointsKept
  // complete restore points are kept (never the one just made, nor one a live
  // RestorePointCommand protects), and unfinished ones older than kUnfinishedGraceSeconds are
  // removed. On failure nothing of the new point remains.
  MadeRestorePoint Make(RestoreAction action, const std::vector<base::PathString>& paths);
  // The same with the bytes already in hand (read through the handle that is about to be
  // written): what is kept is exactly what was checked. A path given without bytes is read.
  struct KeptFile {
    base::PathString path;
    std::optional<std::string> bytes;  // nullopt: read it now; a missing file is skipped
  };
  // `prune` false leaves the older points alone until PruneAfter(point) (a command that
  // may still refuse removes its point instead, and evicts nothing).
  MadeRestorePoint Make(RestoreAction action, std::vector<KeptFile> files, bool prune = true);
  void PruneAfter(const RestorePoint& made);

  // The same for bytes a command holds rather than finds on disk (the save as the game
  // overwrote it, which only the window still has): each is kept as the copy of `path`,
  // checked and listed as Make keeps a file it has read. No files, no point.
  struct KeptBytes {
    base::PathString path;  // full path
    std::string bytes;
  };
  MadeRestorePoint MakeFromBytes(RestoreAction action, const std::vector<KeptBytes>& files);

  // The complete restore points, newest first (by the instant they were made, not by name).
  std::vector<RestorePoint> List() const;
  RestorePointListing ListAll() const;
  // False when the store's folder is there but cannot be listed; no manifest is read.
  bool Readable() const;
  std::optional<RestorePoint> Find(const std::string& id) const;

  // The bytes of one copy, nullopt when it is missing or not of its recorded size.
  std::optional<std::string> ReadCopy(const RestorePoint& point, const RestoreFile& file) const;

  // Writes each copy of `point` back to its original path, each file as a guarded save
  // writes its target: opened and held (on Windows others may only read it meanwhile; a file
  // that is gone is created anew and held), compared through that handle with what `expected`
  // gives for its path (nullopt: it was not there), written in place from the start and cut to
  // the copy's length, flushed, read back, and the path must still name it afterwards. A file
  // that differs from what was expected is left as it is (another program changed it after it
  // was kept), and so is one that is there but cannot be read whole: never overwritten. A
  // symbolic link is written through; a read-only file is refused. The caller holds the
  // writers' lock and has kept the files in a point of its own. Files are tried in order; the
  // outcome says which were restored and which were not.
  struct WriteBackOutcome {
    std::vector<base::PathString> restored;
    std::vector<BackupFailure> failed;
  };
  using ExpectedFiles = std::vector<std::pair<base::PathString, FileNow>>;
  WriteBackOutcome WriteBack(const RestorePoint& point, const ExpectedFiles& expected) const;
  // The same, expecting each file as it is now (read here).
  WriteBackOutcome WriteBack(const RestorePoint& point) const;

 struct Scan;  // what the store's folder holds (restore_point.cpp)

 private:
  Scan ScanRoot() const;
  void Prune(const Scan& before, const RestorePoint& made);
  base::PathString root_;
  Clock clock_;
  Meanwhile meanwhile_;
  // What Make(..., false) found in the store before it made its point, and in which hold of
  // the writers' lock: PruneAfter in the same hold prunes from it instead of scanning again.
  std::shared_ptr<const Scan> scanBeforeMade_;
  uint64_t scanHold_ = 0;
};

// While one lives, no Make in this process removes the restore points it names, nor any
// point made meanwhile: a restore keeps the point it restores and its own new point. Nestable.
class RestorePointCommand {
 public:
  explicit RestorePointCommand(std::vector<std::string> keptIds = {});
  ~RestorePointCommand();
  RestorePointCommand(const RestorePointCommand&) = delete;
  RestorePointCommand& operator=(const RestorePointCommand&) = delete;

 private:
  uint64_t serial_;
};

// True for a name the program gives restore points: "YYYYMMDD-HHMMSS-mmm" with an optional
// "-01".."-99", of a real date and time.
bool IsRestorePointId(const std::string& id);

// The manifest's text for `point`, and the point a manifest describes. ParseManifest is
// strict: nullopt for anything the program would not have written (a wrong type, an unknown
// action, no files, a relative path, a copy outside its folder, a duplicate, a size that is
// no whole number of bytes, a text longer than kMaxManifestBytes).
std::optional<std::string> ManifestJson(const RestorePoint& point);
std::optional<RestorePoint> ParseManifest(const std::string& id, const std::string& json);

}  // namespace datafiles
