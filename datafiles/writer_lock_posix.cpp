// The writers' lock through flock(): held by the open file, dropped when the process ends.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "datafiles/writer_lock.h"

namespace datafiles {

WriterLock::Handle WriterLock::InvalidHandle() { return -1; }

WriterLock::Status WriterLock::LockFile(const base::PathString& path, std::chrono::milliseconds wait, Handle& handle) {
  // O_NOFOLLOW: a link put in the lock's place leads nowhere of ours.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return Status::Failed;
  }
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      handle = fd;
      return Status::Held;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return Status::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(fd);
  return Status::Failed;
}

void WriterLock::UnlockFile(Handle handle) {
  if (handle >= 0) ::close(handle);  // closing drops the lock
}

}  // namespace datafiles
