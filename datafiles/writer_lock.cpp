// The parts of the writers' lock that are the same on every platform: nesting within one
// process (a second open of the lock file would wait for the process itself).
#include "datafiles/writer_lock.h"

#include <mutex>
#include <utility>

#include "datafiles/backup_folder.h"
#include "datafiles/file_system.h"

namespace datafiles {
namespace {

struct ProcessHold {
  std::mutex mutex;
  int depth = 0;
  base::PathString folder;
  void* handle = nullptr;  // the platform handle, stored as its bits
  long long fd = -1;
  uint64_t holds = 0;  // holds begun so far; the present one's number while depth > 0
};
ProcessHold& Hold() {
  static ProcessHold hold;
  return hold;
}

WriterLockWaiting& Waiting() {
  static WriterLockWaiting waiting;
  return waiting;
}

}  // namespace

WriterLockWaiting SetWriterLockWaiting(WriterLockWaiting waiting) {
  return std::exchange(Waiting(), std::move(waiting));
}

namespace {
bool waited_ = false;  // KeepWaiting was called in the Acquire running now
}  // namespace

bool WriterLock::KeepWaiting(std::chrono::milliseconds waited) {
  waited_ = true;
  const WriterLockWaiting& waiting = Waiting();
  return !waiting || waiting(waited, false);
}

WriterLock WriterLock::Acquire(const base::PathString& folder, std::chrono::milliseconds wait) {
  WriterLock lock;
  ProcessHold& hold = Hold();
  std::lock_guard<std::mutex> guard(hold.mutex);
  if (hold.depth > 0) {
    // Held by this process already: nested, whatever folder is asked for (one command, one lock).
    ++hold.depth;
    lock.status_ = Status::Held;
    lock.counted_ = true;
    return lock;
  }
  Handle handle = InvalidHandle();
  waited_ = false;
  lock.status_ = LockFile(fs::Join(folder, fs::PathFromUtf8(kWriterLockName)), wait, handle);
  if (waited_ && Waiting()) Waiting()(std::chrono::milliseconds(0), true);
  if (lock.status_ == Status::Held) {
    hold.depth = 1;
    ++hold.holds;
    hold.folder = folder;
#ifdef _WIN32
    hold.handle = handle;
#else
    hold.fd = handle;
#endif
    lock.counted_ = true;
  }
  return lock;
}

void WriterLock::Release() {
  if (!counted_) return;
  counted_ = false;
  status_ = Status::Failed;
  ProcessHold& hold = Hold();
  std::lock_guard<std::mutex> guard(hold.mutex);
  if (--hold.depth > 0) return;
#ifdef _WIN32
  UnlockFile(static_cast<Handle>(hold.handle));
#else
  UnlockFile(static_cast<Handle>(hold.fd));
#endif
  hold.folder.clear();
}

WriterLock::WriterLock(WriterLock&& other) noexcept
    : status_(std::exchange(other.status_, Status::Failed)), counted_(std::exchange(other.counted_, false)) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
  if (this != &other) {
    Release();
    status_ = std::exchange(other.status_, Status::Failed);
    counted_ = std::exchange(other.counted_, false);
  }
  return *this;
}

WriterLock::~WriterLock() { Release(); }

uint64_t CurrentWriterLockHold() {
  ProcessHold& hold = Hold();
  std::lock_guard<std::mutex> guard(hold.mutex);
  return hold.depth > 0 ? hold.holds : 0;
}

base::PathString WriterLockFolderFor(const base::PathString& target) {
  if (std::optional<base::PathString> root = DefaultBackupRoot(); root && fs::MakeFolders(*root)) return *root;
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(target);
  return parts ? parts->folder : target;
}

}  // namespace datafiles
