// Writing a restore point's copies back over the files they were made of.
#include "datafiles/restore_point.h"

#include <algorithm>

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
                      BackupFailure::Kind kind = BackupFailure::Kind::MakingRestorePoint) {
  return BackupFailure{kind, reasonUtf8, std::move(path)};
}

}  // namespace

RestorePointStore::WriteBackOutcome RestorePointStore::WriteBack(const RestorePoint& point,
                                                                 const ExpectedFiles* expected) const {
  WriteBackOutcome outcome;
  for (const RestoreFile& file : point.files) {
    if (expected) {
      const auto kept = std::find_if(expected->begin(), expected->end(),
                                     [&](const auto& e) { return e.first == file.path; });
      const std::optional<std::string> now =
          fs::FileExists(file.path) ? fs::ReadWholeFileBounded(file.path, kMaxKeptFileBytes) : std::nullopt;
      if (kept != expected->end() && now != kept->second) {
        outcome.failed.push_back(Failure("another program changed the file after it was kept; it was left as it is",
                                         file.path, BackupFailure::Kind::CannotWriteBack));
        continue;
      }
    }
    // A device or a process's own file (/dev/stdin of an older point) leads to whatever the
    // restoring process has open there: never a game file.
    if (IsSystemPseudoPath(file.path)) {
      outcome.failed.push_back(
          Failure("it is not a regular file", file.path, BackupFailure::Kind::CannotWriteBack));
      continue;
    }
    const std::optional<std::string> bytes = ReadCopy(point, file);
    if (!bytes) {
      outcome.failed.push_back(Failure("its copy in the restore point is missing or damaged", file.path,
                                       BackupFailure::Kind::CopyDamaged));
      continue;
    }
    switch (fs::ReplaceWholeFile(file.path, *bytes, fs::Target::MayCreate)) {
      case fs::ReplaceResult::ReadOnly:
        outcome.failed.push_back(Failure("the file is read-only", file.path, BackupFailure::Kind::ReadOnly));
        continue;
      case fs::ReplaceResult::Failed:
        outcome.failed.push_back(
            Failure("the file cannot be written", file.path, BackupFailure::Kind::CannotWriteBack));
        continue;
      case fs::ReplaceResult::Replaced:
        break;
    }
    const std::optional<std::string> back = fs::ReadWholeFileBounded(file.path, bytes->size());
    if (!back || *back != *bytes) {
      outcome.failed.push_back(Failure("the file cannot be written", file.path, BackupFailure::Kind::CannotWriteBack));
      continue;
    }
    outcome.restored.push_back(file.path);
  }
  return outcome;
}

}  // namespace datafiles
