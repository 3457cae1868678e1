// The writers' lock through a byte-range lock on the lock file's first byte, the very range the
// Windows build locks with LockFileEx: wine carries LockFileEx out as a POSIX record lock
// (fcntl) on that range, so fbedit here and the window under wine exclude each other. An
// open-file-description lock (F_OFD_SETLK) where the system has it: held by this open file
// alone, not dropped when some other descriptor of the file closes. An flock() on top keeps
// the exclusion with earlier versions, which took only that. Both are dropped when the file
// closes, that is when the process ends, however it ends.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "datafiles/writer_lock.h"

namespace datafiles {
namespace {

// The range LockFileEx(h, ..., 0, 1, 0, {Offset 0}) locks in the Windows build.
constexpr off_t kLockedByte = 0;
constexpr off_t kLockedLength = 1;

enum class Try { Held, Busy, Failed };

Try TryRangeLock(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kLockedByte;
  range.l_len = kLockedLength;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return Try::Held;
  if (errno == EAGAIN || errno == EACCES || errno == EINTR) return Try::Busy;
  if (errno != EINVAL) return Try::Failed;
  range.l_pid = 0;  // a kernel without OFD locks: the process's own record lock
#endif
  if (::fcntl(fd, F_SETLK, &range) == 0) return Try::Held;
  if (errno == EAGAIN || errno == EACCES || errno == EINTR) return Try::Busy;
  return Try::Failed;
}

Try TryLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK || errno == EINTR ? Try::Busy : Try::Failed;
  const Try range = TryRangeLock(fd);
  if (range != Try::Held) ::flock(fd, LOCK_UN);
  return range;
}

}  // namespace

WriterLock::Handle WriterLock::InvalidHandle() { return -1; }

WriterLock::Status WriterLock::LockFile(const base::PathString& path, std::chrono::milliseconds wait, Handle& handle) {
  // O_NOFOLLOW: a link put in the lock's place leads nowhere of ours.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return Status::Failed;
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    switch (TryLock(fd)) {
      case Try::Held:
        handle = fd;
        return Status::Held;
      case Try::Failed:
        ::close(fd);
        return Status::Failed;
      case Try::Busy:
        break;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (waited >= wait || !KeepWaiting(waited)) {
      ::close(fd);
      return Status::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void WriterLock::UnlockFile(Handle handle) {
  if (handle >= 0) ::close(handle);  // closing drops both locks
}

}  // namespace datafiles
