#pragma once
// A file as a command knows it from the moment it opened it: the path as it was given, the
// path the file finally has (every link, mapped or substituted drive and short name resolved)
// and which file it is. "Is this the same file?" is asked of the identity, never of the
// spelling: a save opened through a linked folder, a mapped drive, a subst drive or its 8.3
// name is the one file its restore points, its own writes and the slot dialog name otherwise.
#include <optional>

#include "base/paths.h"
#include "datafiles/file_access.h"

namespace datafiles {

struct FileRef {
  base::PathString given;      // as the person or the command named it (absolute)
  base::PathString finalPath;  // taken from the open file; `given` where the system cannot say
  GameFile::Identity identity;
};

// The reference of a file held open, named `given` when it was opened.
std::optional<FileRef> RefOf(const GameFile& file, const base::PathString& given);
// The same, for the file `path` names now (opened for reading only, for a moment).
std::optional<FileRef> FileRefOf(const base::PathString& path);

// `path` names the file `ref` knows: the file there now is that file (by identity), or the
// path is its given or final spelling (a file that was replaced by another, or is gone,
// counts by its name: it is where that file was).
bool NamesFile(const base::PathString& path, const FileRef& ref);

}  // namespace datafiles
