#pragma once
// Following one file that another program (the game) writes: what a look at it finds, and
// when its content has changed and then held still. Used by the main window for the save it
// shows and by the slot dialog for the slot list and the listed saves; they keep only the
// decision (reload, ask, read the rows again).
//
// Every look costs one query of the file's size and last-write time, without opening it. The
// bytes are read, and which file it is looked at (without data access: never in the way of the
// game's own opens), only when those moved, while a change has not yet held still, and every
// kContentLooks looks (a rewrite that keeps the size and the time is seen there, by the file's
// identity or its bytes). Reads take read access alone and let others read, write, delete and
// rename the file meanwhile.
#include <cstdint>
#include <optional>
#include <string>

#include "base/paths.h"
#include "datafiles/file_access.h"
#include "datafiles/file_system.h"

namespace datafiles {

// A regular file's size, last-write time and identity, got without data access. nullopt when
// no regular file is there (a link counts by what it leads to).
struct FileLook {
  fs::FileStamp stamp;
  GameFile::Identity identity;
  bool operator==(const FileLook& o) const { return stamp == o.stamp && identity == o.identity; }
  bool operator!=(const FileLook& o) const { return !(*this == o); }
};
std::optional<FileLook> LookAtFile(const base::PathString& path);

// A whole file read with read access alone, others free to read, write, delete or rename it.
struct SharedRead {
  enum class Status { Read, Missing, TooLarge, Failed };
  Status status = Status::Failed;
  std::string bytes;  // Read: the whole file
};
SharedRead ReadWholeFileShared(const base::PathString& path, uint64_t maxBytes);

// True when another open of the file has write access now (a write may be going on). On
// Windows an open that shares no writing fails then (ERROR_SHARING_VIOLATION); that open is
// closed at once. Elsewhere there is no such check: always false.
bool HeldForWriting(const base::PathString& path);

// What one look of a FileWatch found.
struct FileChange {
  enum class Kind {
    None,        // nothing new
    Changing,    // the content differs from the known one and has not held still yet
    Settled,     // the content differs from the known one and held still: now the known one
    Missing,     // no regular file is there
    Unreadable,  // it changed but cannot be read now; the next look tries again
  };
  Kind kind = Kind::None;
  bool tooLarge = false;  // Changing/Settled: larger than the watch reads (bytes empty)
  std::string bytes;      // Changing/Settled: the content read
};

class FileWatch {
 public:
  // Looks once a kContentLooks-th look at the bytes even when nothing else moved.
  static constexpr int kContentLooks = 10;
  // While another open keeps write access, a change counts as held still only after this
  // many looks without a difference (a game that keeps its save open still gets followed).
  static constexpr int kHeldLooks = 10;

  // Follows `path`, reading at most `maxBytes` of it. `known`: the content the caller has
  // (compared at the first look); without it the first read content becomes the known one,
  // unless the file moved since this watch was made.
  FileWatch(base::PathString path, uint64_t maxBytes, std::optional<std::string> known = std::nullopt);

  const base::PathString& Path() const { return path_; }
  FileChange Look();

 private:
  struct Content {
    bool tooLarge = false;
    std::string bytes;
    bool operator==(const Content& o) const { return tooLarge == o.tooLarge && bytes == o.bytes; }
    bool operator!=(const Content& o) const { return !(*this == o); }
  };
  FileChange Report(FileChange::Kind kind, const Content& content) const;

  base::PathString path_;
  uint64_t maxBytes_;
  std::optional<Content> known_;
  // At the last look (at the start: when the watch was made); the identity at the last read.
  std::optional<fs::FileStamp> stamp_;
  std::optional<GameFile::Identity> identity_;
  std::optional<Content> pending_;   // read at the last look, differing from the known content
  int quietLooks_ = 0;               // looks since the bytes were last read
  int heldLooks_ = 0;                // looks the pending content stayed while a writer held the file
  bool readAgain_ = false;           // a read failed: the next look reads whatever it finds
};

}  // namespace datafiles
