#pragma once
// One lock for every writer of this program: each copy of the window and each fbedit takes it
// before it looks at a game file it is about to overwrite and holds it until its last write
// and the pruning of the restore points are done. Two of our writers therefore never meet on
// a file, on PlayList.dat or in the store. (The game takes no lock: the checks around each
// write guard against it.)
//
// The lock is a file, "writer.lock", in the store's folder, locked with flock() or
// LockFileEx(); the system drops it when the process ends, however it ends. Where there is no
// store, the lock file lies beside the file being written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/paths.h"

namespace datafiles {

constexpr char kWriterLockName[] = "writer.lock";
// How long a writer waits for another one before it gives up and says so.
constexpr std::chrono::milliseconds kWriterLockWait{10000};

// What a process does while it waits for another's lock: called between two tries (every few
// milliseconds) with the time waited so far and `ended` false (the window keeps painting and
// says that it waits; false ends the wait at once, the person pressed Esc: the lock is then
// Busy), and once with `ended` true when a wait is over, however it ended.
using WriterLockWaiting = std::function<bool(std::chrono::milliseconds waited, bool ended)>;
// Sets what this process does while it waits (none: it only waits); gives the one set before.
WriterLockWaiting SetWriterLockWaiting(WriterLockWaiting waiting);

class WriterLock {
 public:
  enum class Status { Held, Busy, Failed };
  // Takes the lock file `folder`/writer.lock (made when missing), waiting up to `wait` while
  // another process holds it. Busy: it stayed held that long; Failed: the file cannot be made
  // or locked (a link in its place is refused). Within one process the lock nests: a command
  // that holds it may call code that takes it again (making a restore point does).
  static WriterLock Acquire(const base::PathString& folder, std::chrono::milliseconds wait = kWriterLockWait);

  WriterLock(WriterLock&& other) noexcept;
  WriterLock& operator=(WriterLock&& other) noexcept;
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock();

  Status status() const { return status_; }
  bool held() const { return status_ == Status::Held; }
  void Release();

 private:
#ifdef _WIN32
  using Handle = void*;
#else
  using Handle = int;
#endif
  WriterLock() = default;
  static Handle InvalidHandle();
  // The platform's half: opens and locks the file, or says why not.
  static Status LockFile(const base::PathString& path, std::chrono::milliseconds wait, Handle& handle);
  static void UnlockFile(Handle handle);
  // Between two tries of LockFile: false when the wait is to end now (see SetWriterLockWaiting).
  static bool KeepWaiting(std::chrono::milliseconds waited);
  Status status_ = Status::Failed;
  bool counted_ = false;  // this object counts in the process's nesting
};

// The number of this process's present hold of the writers' lock (a hold begins when the
// outermost Acquire takes it and ends when the last nested one lets it go); 0 while it is not
// held. What a holder read in the store stays true while the same hold lasts.
uint64_t CurrentWriterLockHold();

// The folder whose lock guards a write of `target` (a full path): the store's folder when one
// is known and can be made, else the target's own folder.
base::PathString WriterLockFolderFor(const base::PathString& target);

}  // namespace datafiles
