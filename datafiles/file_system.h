#pragma once
// The file-system calls of the data layer beyond the open game file itself: folders, whole
// files read and written, the one way a file's content is replaced, and the local time.
// Two implementations with the same effects: file_system_posix.cpp and file_system_win32.cpp
// (no std::filesystem there: it would link the locale machinery into every program).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"

namespace datafiles::fs {

// `folder` + the platform's separator + `name` (no second separator when `folder` ends in one).
inline base::PathString Join(const base::PathString& folder, const base::PathString& name) {
  if (folder.empty() || base::IsPathSeparator(folder.back())) return folder + name;
  return folder + base::kPathSeparator + name;
}
base::PathString PathFromUtf8(std::string_view utf8);
// nullopt when the path cannot be written as UTF-8 (a non-UTF-8 name on Linux, an unpaired
// surrogate on Windows).
std::optional<std::string> Utf8FromPath(const base::PathString& path);

// Makes `folder` and the folders above it that are missing. False when it cannot be had
// as a folder (a file stands where it should be, no rights, ...).
bool MakeFolders(const base::PathString& folder);
// Creates `folder`, which must not exist yet: Exists when it does (whoever made it). Two
// processes asking for the same name never both succeed.
enum class NewFolder { Created, Exists, Failed };
NewFolder MakeNewFolder(const base::PathString& folder);

// The real folders directly inside a folder. A symbolic link (or junction) is no entry, even
// when it leads to a folder: what it points at is not ours.
struct SubFolder {
  base::PathString name;
  int64_t modifiedUtcSeconds = 0;  // the folder's own last change, seconds since 1970 UTC
};
struct FolderListing {
  // Missing: nothing is there yet. Unreadable: it is there but cannot be listed (no
  // rights, or a file stands where the folder should be).
  enum class Status { Listed, Missing, Unreadable };
  Status status = Status::Missing;
  std::vector<SubFolder> folders;
};
FolderListing ListSubFolders(const base::PathString& folder);
// The regular files directly inside a folder (a link counts by what it leads to), with their
// last change. nullopt when the folder is not there or cannot be listed.
struct FileEntry {
  base::PathString name;
  int64_t modifiedUtcSeconds = 0;
};
std::optional<std::vector<FileEntry>> ListFiles(const base::PathString& folder);
// Removes the files directly inside `folder`, then the folder; never follows a link and never
// descends (restore points hold no sub-folders).
bool RemoveFlatFolder(const base::PathString& folder);

// Reads a whole existing regular file, letting other programs (the game) read, write, rename
// and delete it meanwhile. nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const base::PathString& path);
// The same, but nullopt as soon as the file proves longer than `maxBytes`; never holds more
// than that in memory.
std::optional<std::string> ReadWholeFileBounded(const base::PathString& path, uint64_t maxBytes);
// A regular file (through links) is there.
bool FileExists(const base::PathString& path);
// Anything at all is there under that name, a link not followed.
bool AnythingAt(const base::PathString& path);
// A symbolic link (or another reparse point on Windows) is there, not followed.
bool IsLink(const base::PathString& path);
// A folder itself is there: not a file, not a link (or junction) to a folder.
bool IsRealFolder(const base::PathString& path);
// A regular file's size and last-write time, read without opening it: what a look for
// another program's write compares before it reads any byte. nullopt when no regular file
// is there (a link counts by what it leads to on Linux; on Windows a link's own times).
struct FileStamp {
  uint64_t size = 0;
  int64_t modified = 0;  // in the platform's finest unit
  bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
std::optional<FileStamp> StampOf(const base::PathString& path);
// Writes a new file (never one that exists) and flushes it to the medium before closing.
bool WriteNewFile(const base::PathString& path, std::string_view bytes);

// The one way a file's content is replaced: `bytes` go to a new file beside the target,
// flushed, then put in its place, so a failure never leaves a half-written file. A symbolic
// link is written through (its final target is replaced, the link stays), and a temporary
// file a killed write of the same target left behind is removed first. A read-only target is
// refused. What the target keeps: on Windows, its security, attributes, creation time,
// alternate streams and file id (ReplaceFileW; refused while another program holds it without
// sharing; only on a volume without that operation is the new file moved over the old and
// takes the folder's inherited rights instead); elsewhere its mode, and its owner and group
// where the system allows (a new inode).
enum class Target {
  MustExist,  // only an existing file is replaced
  MayCreate,  // a missing file is created
};
enum class ReplaceResult { Replaced, ReadOnly, Failed };
ReplaceResult ReplaceWholeFile(const base::PathString& path, std::string_view bytes, Target target);
// A whole file that another program (the game) rewrites on its own, changed in a part of it
// without losing that program's rewrite, whenever it comes: `rewrite` makes the new content
// from the content as it is, first `readBefore` (what the caller read). The new content goes
// to a new file beside the target and is flushed; only then is the file at the path compared
// with what the new content was made from, immediately before it is put in place. On a
// difference the new content is made again from the file as it is now (at most
// kMergeAttempts times, then Failed, the file left as the other program wrote it). The target
// is otherwise replaced as ReplaceWholeFile replaces it (links, read-only files, what it keeps).
// How the moment between that comparison and the replace is closed:
//  - Windows: the file is held from the comparison to ReplaceFileW by a handle that shares
//    reading and deletion but not writing: the other program cannot write into it meanwhile
//    (its write fails, it is not lost), and ReplaceFileW can still replace it. It must still be
//    the file the path names right before the replace (see file_system_win32.cpp).
//  - Linux: renameat2 with RENAME_EXCHANGE swaps the new file in, and the old one, left under
//    the temporary name, is compared once more, after every program that still had it open
//    for writing has closed it (a read lease can be had only then): a rewrite made in between
//    is seen and merged again. Where the system or the file system refuses either call, see
//    file_system_posix.cpp for what is left unguarded.
constexpr int kMergeAttempts = 20;
using Rewrite = std::function<std::string(const std::string& contentNow)>;
ReplaceResult ReplaceWholeFileMerging(const base::PathString& path, const std::string& readBefore, uint64_t maxBytes,
                                      const Rewrite& rewrite);

// A temporary file of an interrupted replace is this old before another process's replace
// removes it (on Windows one that is still open is never removed).
constexpr int64_t kStaleTempSeconds = 60;

// The local time now, with milliseconds and the offset from UTC in minutes.
struct LocalNow {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int utcOffsetMinutes = 0;
};
LocalNow Now();

}  // namespace datafiles::fs
