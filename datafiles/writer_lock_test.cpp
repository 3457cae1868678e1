// The writers' lock on Linux as the Windows build under wine sees it: wine carries out the
// window's LockFileEx as a POSIX record lock on the lock file's first byte, so the lock here
// must conflict with such a lock both ways. Real processes (fork); the race with the window
// itself under wine is writer_lock_win32_test.cpp with writer_lock_probe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "datafiles/writer_lock.h"
#include "tests/support/temp_dir.h"

namespace datafiles {
namespace {

using testsupport::TempDir;

// What wine's server does for LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, {0}).
struct flock FirstByte(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return range;
}

// A child process that holds something until the parent closes the pipe; returns once it holds.
class Holder {
 public:
  template <typename Body>
  explicit Holder(Body hold) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const char ok = hold() ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    holds_ = ok == 'y';
  }
  ~Holder() { Release(); }
  bool holds() const { return holds_; }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holds_ = false;
};

TEST(WriterLockAndWine, ARecordLockOnTheFirstByteSeesOurLock) {
  TempDir dir;
  const base::PathString folder = dir.path().native();
  const std::string lockFile = (dir / kWriterLockName).native();
  Holder ours([&] {
    static WriterLock lock = WriterLock::Acquire(folder);
    return lock.held();
  });
  ASSERT_TRUE(ours.holds());
  const int fd = ::open(lockFile.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock probe = FirstByte(F_WRLCK);
  ASSERT_EQ(::fcntl(fd, F_GETLK, &probe), 0);
  EXPECT_NE(probe.l_type, F_UNLCK) << "wine's LockFileEx would not see our lock";
  struct flock take = FirstByte(F_WRLCK);
  EXPECT_NE(::fcntl(fd, F_SETLK, &take), 0);
  ours.Release();
  take = FirstByte(F_WRLCK);
  EXPECT_EQ(::fcntl(fd, F_SETLK, &take), 0) << "free once our writer has ended";
  ::close(fd);
}

TEST(WriterLockAndWine, WeWaitForARecordLockOnTheFirstByte) {
  TempDir dir;
  const base::PathString folder = dir.path().native();
  const std::string lockFile = (dir / kWriterLockName).native();
  Holder window([&] {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock take = FirstByte(F_WRLCK);
    return fd >= 0 && ::fcntl(fd, F_SETLK, &take) == 0;  // held until the process ends
  });
  ASSERT_TRUE(window.holds());
  EXPECT_EQ(WriterLock::Acquire(folder, std::chrono::milliseconds(100)).status(), WriterLock::Status::Busy);
  window.Release();
  const WriterLock lock = WriterLock::Acquire(folder, std::chrono::milliseconds(2000));
  EXPECT_TRUE(lock.held());
  // Within one process the lock nests, whatever folder is asked for.
  EXPECT_TRUE(WriterLock::Acquire(folder, std::chrono::milliseconds(0)).held());
  EXPECT_TRUE(WriterLock::Acquire((dir / "elsewhere").native(), std::chrono::milliseconds(0)).held());
}

// Earlier versions took only flock(): they and this one still exclude each other.
TEST(WriterLockAndWine, AnFlockOfAnEarlierVersionStillExcludes) {
  TempDir dir;
  const std::string lockFile = (dir / kWriterLockName).native();
  Holder earlier([&] {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  });
  ASSERT_TRUE(earlier.holds());
  EXPECT_EQ(WriterLock::Acquire(dir.path().native(), std::chrono::milliseconds(100)).status(),
            WriterLock::Status::Busy);
}

}  // namespace
}  // namespace datafiles
