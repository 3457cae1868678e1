#pragma once
// Restore points: before a command overwrites game files (a save, PlayList.dat, Memory.dat),
// it copies their current bytes into a folder of its own, so that every byte can be had back.
//
// A restore point is one folder under the backup root, named by the local time it was made
// ("20261213-101522-123", with "-01", "-02", ... when that name is taken), holding a copy of
// each file and the manifest "restore-point.json", which is written last: a folder without a
// readable manifest is unfinished (a crash while it was made) and is never offered.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/backup_store.h"
#include "base/paths.h"
#include "base/version.h"

namespace datafiles {

// What the command that made a restore point was about to do.
enum class RestoreAction { SaveAs, Save, CgOn, CgOff, Restore };

// "save-as", "save", "cg-on", "cg-off", "restore": the manifest's names.
const char* RestoreActionName(RestoreAction action);
std::optional<RestoreAction> RestoreActionFromName(const std::string& name);

// The version the manifests carry.
constexpr char kProgramVersion[] = FB_EDIT_VERSION_TEXT;
// The newest restore points kept; older ones go once a new one is complete.
constexpr size_t kRestorePointsKept = 200;
constexpr char kManifestName[] = "restore-point.json";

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
  std::vector<RestoreFile> files;
};

// Why a restore point could not be made or a restore did not complete.
struct BackupFailure {
  // For a restore: the copy in the restore point was unusable, or the file could not be
  // written back; anything else concerns making a restore point.
  enum class Kind { MakingRestorePoint, CopyDamaged, CannotWriteBack };
  Kind kind = Kind::MakingRestorePoint;
  std::string reasonUtf8;  // what went wrong, for a person
  base::PathString path;         // the file or folder concerned
};

class RestorePointStore {
 public:
  using Clock = std::function<backup_store::LocalNow()>;
  // `clock` names the restore points; tests set it to make two commands meet in one
  // millisecond.
  explicit RestorePointStore(base::PathString root, Clock clock = backup_store::Now)
      : root_(std::move(root)), clock_(std::move(clock)) {}
  // The store at backup_store::DefaultRoot(); nullopt when there is none.
  static std::optional<RestorePointStore> AtDefaultRoot();

  const base::PathString& Root() const { return root_; }
  base::PathString FolderOf(const RestorePoint& point) const;
  base::PathString CopyOf(const RestorePoint& point, const RestoreFile& file) const;

  // Copies the current bytes of each of `paths` that exists into a new restore point; each
  // copy is written, flushed, read back and compared, and the manifest written last. Then
  // only the newest kRestorePointsKept complete restore points are kept, and unfinished ones
  // left behind earlier are removed. On failure nothing of the new point remains and
  // `failure` says why.
  std::optional<RestorePoint> Make(RestoreAction action, const std::vector<base::PathString>& paths,
                                   BackupFailure* failure = nullptr);

  // The complete restore points, newest first.
  std::vector<RestorePoint> List() const;
  std::optional<RestorePoint> Find(const std::string& id) const;

  // Writes each copy of `point` back to its original path (re-creating a file that has
  // gone), through a new file moved over the old one, and reads it back. The caller makes
  // the restore point of what it overwrites first. Files are tried in order; the outcome
  // says which were restored and which were not.
  struct WriteBackOutcome {
    std::vector<base::PathString> restored;
    std::vector<BackupFailure> failed;
  };
  WriteBackOutcome WriteBack(const RestorePoint& point) const;

 private:
  void Prune(const std::string& madeId);
  base::PathString root_;
  Clock clock_;
};

// What a restore point's copy of a save holds, so that saves can be told apart: the game
// date as the editor shows it and the first character's name (Shift-JIS). nullopt when the
// copy is missing or is no save with data (a slot list, a Memory.dat).
struct SavedGameSummary {
  int year = 0, month = 0, day = 0;
  std::string firstNameSjis;
};
std::optional<SavedGameSummary> SummarizeCopy(const RestorePointStore& store, const RestorePoint& point,
                                              const RestoreFile& file);

// The manifest's text for `point`, and the point a manifest describes (nullopt when it is
// not a well-formed manifest, or names a copy outside its folder).
std::optional<std::string> ManifestJson(const RestorePoint& point);
std::optional<RestorePoint> ParseManifest(const std::string& id, const std::string& json);

}  // namespace datafiles
