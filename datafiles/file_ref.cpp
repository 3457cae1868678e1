/*
 * Builds references from open files and decides whether a path names one of them: first by
 * spelling, then by the identity of the file there now.
 */
#include "datafiles/file_ref.h"

namespace datafiles {

std::optional<FileRef> RefOf(const GameFile& file, const base::PathString& given) {
  const std::optional<GameFile::Identity> identity = file.FileIdentity();
  if (!identity) return std::nullopt;
  return FileRef{given, file.FinalPath(given), *identity};
}

std::optional<FileRef> FileRefOf(const base::PathString& path) {
  const std::optional<GameFile> file = GameFile::OpenExistingForReading(path);
  return file ? RefOf(*file, path) : std::nullopt;
}

bool NamesFile(const base::PathString& path, const FileRef& ref) {
  // A matching spelling counts even when the file there was replaced or removed.
  if (base::SamePath(path, ref.given) || base::SamePath(path, ref.finalPath)) return true;
  const std::optional<GameFile::Identity> now = FileIdentityOf(path);
  return now && *now == ref.identity;
}

}  // namespace datafiles
