#pragma once
// The file-system calls behind restore points, apart from the game's own files: the folder
// they live in, new folders that two processes cannot both create, copies written through to
// the medium, and the local time that names them. Two implementations with the same effects:
// backup_store_win32.cpp and backup_store_posix.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"

namespace datafiles::backup_store {

// Where restore points are kept: the environment variable FB_EDIT_BACKUP_DIR when it is set
// and not empty; else %LOCALAPPDATA%\FB_EDIT\backups on Windows (the known folder) and
// $XDG_STATE_HOME/fbedit/backups, by default ~/.local/state/fbedit/backups, elsewhere.
// nullopt when none of these can be found.
std::optional<base::PathString> DefaultRoot();

// `folder` + the platform's separator + `name` (no second separator when `folder` ends in one).
inline base::PathString Join(const base::PathString& folder, const base::PathString& name) {
  if (folder.empty() || base::IsPathSeparator(folder.back())) return folder + name;
  return folder + base::kPathSeparator + name;
}
base::PathString PathFromUtf8(std::string_view utf8);
// nullopt when the path cannot be written as UTF-8 (a non-UTF-8 name on Linux).
std::optional<std::string> Utf8FromPath(const base::PathString& path);
// The last part of a path: what follows its last separator.
inline base::PathString FileNamePart(const base::PathString& path) {
  const size_t cut = base::LastPathSeparator(path);
  return cut == base::PathStringView::npos ? path : path.substr(cut + 1);
}

// Makes `folder` and the folders above it that are missing. False when it cannot be had
// as a folder (a file stands where it should be, no rights, ...).
bool MakeFolders(const base::PathString& folder);
// Creates `folder`, which must not exist yet: false when it exists (whoever made it) or
// cannot be made. Two processes asking for the same name never both succeed.
enum class NewFolder { Created, Exists, Failed };
NewFolder MakeNewFolder(const base::PathString& folder);
// The names of the folders directly inside `folder` (no "." or ".."); empty when it cannot
// be listed.
std::vector<base::PathString> ListFolders(const base::PathString& folder);
// Removes the files directly inside `folder`, then the folder. Restore points hold no
// sub-folders.
bool RemoveFlatFolder(const base::PathString& folder);

// Reads a whole existing regular file, letting other programs (the game) read and write it
// meanwhile. nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const base::PathString& path);
bool FileExists(const base::PathString& path);
// Writes a new file (never one that exists) and flushes it to the medium before closing.
bool WriteNewFile(const base::PathString& path, std::string_view bytes);
// Writes `bytes` as the whole content of `path`, which may exist or not: to a new file
// beside it first, then moved over it, so a failure never leaves a half-written file.
bool WriteWholeFile(const base::PathString& path, std::string_view bytes);

// The local time now, with milliseconds and the offset from UTC in minutes.
struct LocalNow {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int utcOffsetMinutes = 0;
};
LocalNow Now();

}  // namespace datafiles::backup_store
