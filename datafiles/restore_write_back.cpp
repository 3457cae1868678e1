// Writing a restore point's copies back over the files they were made of, each one through a
// held handle, as a guarded save writes its target.
#include "datafiles/restore_point.h"

#include <algorithm>
#include <utility>

#include "datafiles/file_access.h"

namespace datafiles {
namespace {

bool IsSystemPseudoPath(const base::PathString& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
#endif
}

BackupFailure Failure(const char* reasonUtf8, base::PathString path,
                      BackupFailure::Kind kind = BackupFailure::Kind::CannotWriteBack) {
  return BackupFailure{kind, reasonUtf8, std::move(path), std::nullopt};
}

constexpr char kChangedMeanwhile[] = "another program changed the file after it was kept; it was left as it is";

// The path still names the file held.
bool StillNames(const base::PathString& path, const GameFile& file) {
  const std::optional<GameFile::Identity> held = file.FileIdentity();
  const std::optional<GameFile::Identity> named = FileIdentityOf(path);
  return held && named && *held == *named;
}

// One file: nullopt when it was restored, else why not.
std::optional<BackupFailure> WriteOneBack(const base::PathString& path, const std::string& bytes,
                                          const FileNow& expected) {
  if (!expected.absent() && !expected.readable()) {
    // What cannot be read whole cannot be kept: it is never overwritten.
    return Failure(expected.state == FileNow::State::TooLarge
                       ? "the file is larger than any game file; it was left as it is"
                       : "the file is there but cannot be read; it was left as it is",
                   path);
  }
  // A read-only file is refused, whatever the process's rights (the attribute on Windows).
  if (!expected.absent() && IsReadOnlyFile(path))
    return Failure("the file is read-only", path, BackupFailure::Kind::ReadOnly);
  // Held from the comparison to the read-back: on Windows the game's write fails meanwhile
  // instead of being lost.
  std::optional<GameFile> file =
      expected.absent() ? GameFile::CreateHeldTarget(path) : GameFile::OpenHeldTarget(path);
  if (!file) {
    if (expected.absent()) return fs::AnythingAt(path) ? Failure(kChangedMeanwhile, path) : Failure("the file cannot be created", path);
    if (!fs::AnythingAt(path)) return Failure(kChangedMeanwhile, path);
    return Failure("the file cannot be opened for writing (another program may hold it)", path);
  }
  if (!StillNames(path, *file)) return Failure(kChangedMeanwhile, path);
  if (!expected.absent() && !SameFileNow(ReadFileNow(*file), expected)) return Failure(kChangedMeanwhile, path);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!file->WriteFromStart(data, bytes.size()) || !file->SetSize(bytes.size()) || !file->Sync())
    return Failure("the file cannot be written", path);
  const std::optional<std::string> back = file->ReadAll(bytes.size());
  const bool stillNamed = StillNames(path, *file);
  file.reset();
  if (!stillNamed) return Failure("written, but another program replaced or deleted the file at once", path);
  if (!back || *back != bytes) return Failure("written, but another program wrote the file at once", path);
  return std::nullopt;
}

}  // namespace

RestorePointStore::WriteBackOutcome RestorePointStore::WriteBack(const RestorePoint& point) const {
  ExpectedFiles expected;
  for (const RestoreFile& file : point.files) expected.emplace_back(file.path, ReadFileNow(file.path));
  return WriteBack(point, expected);
}

RestorePointStore::WriteBackOutcome RestorePointStore::WriteBack(const RestorePoint& point,
                                                                 const ExpectedFiles& expected) const {
  WriteBackOutcome outcome;
  for (const RestoreFile& file : point.files) {
    // A device or a process's own file (/dev/stdin of an older point) leads to whatever the
    // restoring process has open there: never a game file.
    if (IsSystemPseudoPath(file.path)) {
      outcome.failed.push_back(Failure("it is not a regular file", file.path));
      continue;
    }
    const auto kept =
        std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == file.path; });
    if (kept == expected.end()) {
      outcome.failed.push_back(Failure("the file was not kept before the restore; it was left as it is", file.path));
      continue;
    }
    const std::optional<std::string> bytes = ReadCopy(point, file);
    if (!bytes) {
      outcome.failed.push_back(Failure("its copy in the restore point is missing or damaged", file.path,
                                       BackupFailure::Kind::CopyDamaged));
      continue;
    }
    if (std::optional<BackupFailure> failure = WriteOneBack(file.path, *bytes, kept->second)) {
      outcome.failed.push_back(std::move(*failure));
      continue;
    }
    outcome.restored.push_back(file.path);
  }
  return outcome;
}

}  // namespace datafiles
