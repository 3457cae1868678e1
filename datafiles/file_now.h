#pragma once
// "The file as it is now", the one way the save, the restore and the restore dialog's preview
// read a file they are about to keep, compare or overwrite: nothing there, these bytes, or a
// file that is there but cannot be read whole (no rights, held by another program, larger
// than any game file). A file that is there is never taken for one that is not.
#include <cstdint>
#include <optional>
#include <string>

#include "base/paths.h"
#include "datafiles/file_access.h"

namespace datafiles {

// The game's files are a few KiB to a few MiB; nothing larger is kept, compared or read
// into memory.
constexpr uint64_t kMaxKeptFileBytes = 4 * 1024 * 1024;

struct FileNow {
  enum class State {
    Absent,      // nothing at all is there under that name
    Bytes,       // a regular file, read whole: `bytes`
    Unreadable,  // something is there that cannot be read whole (not a regular file, no rights, ...)
    TooLarge,    // a regular file larger than the limit
  };
  State state = State::Absent;
  std::string bytes;  // when Bytes

  bool absent() const { return state == State::Absent; }
  bool readable() const { return state == State::Bytes; }
  // Bytes read, or nullopt for a file not there (the two states a write may follow).
  std::optional<std::string> content() const {
    return state == State::Bytes ? std::optional<std::string>(bytes) : std::nullopt;
  }
  // For a person: why it cannot be kept ("" when it can).
  const char* whyNotReadUtf8() const;
};

// Reads the file at `path` (a link followed), at most `maxBytes`.
FileNow ReadFileNow(const base::PathString& path, uint64_t maxBytes = kMaxKeptFileBytes);
// The same through a file already open (and held).
FileNow ReadFileNow(GameFile& file, uint64_t maxBytes = kMaxKeptFileBytes);

// The same state for two reads: both absent, or both these very bytes. A file that cannot be
// read equals nothing, not even another unreadable one.
bool SameFileNow(const FileNow& a, const FileNow& b);

}  // namespace datafiles
