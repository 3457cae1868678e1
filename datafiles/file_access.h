#pragma once
// All file access of the game's files, in one place. Two implementations with the same
// effects: file_access_win32.cpp (CreateFileW and friends) and file_access_posix.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/file_time.h"
#include "base/paths.h"

namespace datafiles {

// A game file opened the way the game's own files must be: an existing file only (never
// created), read and write access, other programs (the game) may read, write, rename and
// delete it meanwhile (on Windows every open but the held target's shares all three).
class GameFile {
 public:
  enum class Writes { Buffered, WriteThrough };

  // nullopt when the file does not exist or cannot be opened for reading and writing.
  static std::optional<GameFile> OpenExisting(const base::PathString& path, Writes writes = Writes::Buffered);
  // The same file for reading only (a read-only file opens too); nothing may be written
  // through it. Others may write, rename or delete it meanwhile (on Windows too).
  static std::optional<GameFile> OpenExistingForReading(const base::PathString& path);
  // The target of a guarded overwrite: an existing regular file, read and write access,
  // writes going through to the medium unless `writes` is Buffered (the caller then flushes
  // it afterwards, FlushNamedFile). On Windows others may only read it while it is held:
  // another program's write or delete fails for those moments instead of being lost.
  static std::optional<GameFile> OpenHeldTarget(const base::PathString& path,
                                                Writes writes = Writes::WriteThrough);
  // A file that is not there yet, created and held as OpenHeldTarget holds an existing one;
  // nullopt when anything is there already (whoever made it) or it cannot be made.
  static std::optional<GameFile> CreateHeldTarget(const base::PathString& path);

  GameFile(GameFile&& other) noexcept;
  GameFile& operator=(GameFile&& other) noexcept;
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;
  ~GameFile();

  // The full 64-bit size; nullopt when it cannot be had.
  std::optional<uint64_t> Size() const;
  // Reads up to `count` bytes from offset 0 into `data`. Gives the number of bytes
  // delivered (fewer at the end of the file), or nullopt when a read fails.
  std::optional<size_t> ReadFromStart(uint8_t* data, size_t count);
  // Writes all `count` bytes at offset 0. The file is not truncated: bytes after `count`
  // keep their values. False when the write fails or is short.
  bool WriteFromStart(const uint8_t* data, size_t count);
  // The whole file from offset 0; nullopt when a read fails or it is longer than `maxBytes`
  // (never more than that is held).
  std::optional<std::string> ReadAll(uint64_t maxBytes);
  // Cuts or extends the file to `size` bytes.
  bool SetSize(uint64_t size);
  // Flushes what was written to the medium.
  bool Sync();
  // Which file this is (device and inode; the volume serial and file index on Windows).
  struct Identity {
    uint64_t volume = 0, index = 0;
    bool operator==(const Identity& o) const { return volume == o.volume && index == o.index; }
    bool operator!=(const Identity& o) const { return !(*this == o); }
  };
  std::optional<Identity> FileIdentity() const;
  // The full path of this open file, every link resolved, as the system names it; `given`
  // (the path it was opened by) where the system cannot say (some RAM disks and user-mode
  // file systems cannot name an open file). On Windows a path longer than MAX_PATH keeps its
  // "\\?\" prefix.
  base::PathString FinalPath(const base::PathString& given) const;
  // The last-write time, read from this open file; nullopt on failure.
  std::optional<FileTime> LastWriteTime() const;
  void Close();

 private:
#ifdef _WIN32
  using Handle = void*;
#else
  using Handle = int;
#endif
  explicit GameFile(Handle handle) : handle_(handle) {}
  static Handle InvalidHandle();
  Handle handle_;
};

// The file at `path` (a link followed) is marked read-only, or this process may not write it.
bool IsReadOnlyFile(const base::PathString& path);

// Which file `path` names now (a link followed); nullopt when nothing is there.
std::optional<GameFile::Identity> FileIdentityOf(const base::PathString& path);

// The full path of the file `path` finally names, every link resolved; nullopt when it
// cannot be had (nothing there, a dangling link, a file system that cannot say). On Windows a
// path longer than MAX_PATH keeps its "\\?\" prefix.
std::optional<base::PathString> FinalPathOf(const base::PathString& path);

// Flushes the file `path` names to the medium through a handle of its own that stops no other
// program's write (on Windows it has write access, as a flush needs, and shares everything):
// what a guarded write does once it has released its target. NotThatFile when the path no
// longer names the file `identity` (replaced or deleted meanwhile); Failed when it cannot be
// opened or flushed.
enum class FlushResult { Flushed, NotThatFile, Failed };
FlushResult FlushNamedFile(const base::PathString& path, const GameFile::Identity& identity);

// Reads a whole existing file, opened for reading only and (on Windows) without sharing.
// nullopt when it does not exist or cannot be opened or read.
std::optional<std::string> ReadWholeFileUnshared(const base::PathString& path);

}  // namespace datafiles
