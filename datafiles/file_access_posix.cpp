// The game files through POSIX calls. There are no share modes here: another program may
// read and write the file at the same time, as on Windows with FILE_SHARE_READ|WRITE.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "datafiles/file_access.h"

namespace datafiles {
namespace {

// Opens a regular file only. O_NONBLOCK keeps a FIFO or a device from blocking the open;
// it is cleared again once the file is known to be regular.
int OpenRegular(const base::PathString& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  const int fdFlags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fdFlags < 0 ||
      ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// pread until `count` bytes or the end of the file; nullopt when a read fails.
std::optional<size_t> ReadAt(int fd, uint8_t* data, size_t count, off_t offset) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, data + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const uint8_t* data, size_t count, bool positioned) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = positioned
                          ? ::pwrite(fd, data + done, count - done, static_cast<off_t>(done))
                          : ::write(fd, data + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

GameFile::Handle GameFile::InvalidHandle() { return -1; }

std::optional<GameFile> GameFile::OpenExisting(const base::PathString& path, Writes writes) {
  const int fd = OpenRegular(path, O_RDWR | (writes == Writes::WriteThrough ? O_SYNC : 0));
  if (fd < 0) return std::nullopt;
  return GameFile(fd);
}

std::optional<GameFile> GameFile::OpenExistingForReading(const base::PathString& path) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  return GameFile(fd);
}

std::optional<GameFile> GameFile::OpenHeldTarget(const base::PathString& path, Writes writes) {
  // No share modes here: the lock between our writers and the checks around the write do
  // what FILE_SHARE_READ alone does on Windows.
  return OpenExisting(path, writes);
}

std::optional<GameFile> GameFile::CreateHeldTarget(const base::PathString& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_SYNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return std::nullopt;
  return GameFile(fd);
}

bool GameFile::SetSize(uint64_t size) {
  return handle_ >= 0 && ::ftruncate(handle_, static_cast<off_t>(size)) == 0;
}

bool IsReadOnlyFile(const base::PathString& path) { return ::access(path.c_str(), W_OK) != 0 && errno != ENOENT; }

std::optional<std::string> GameFile::ReadAll(uint64_t maxBytes) {
  if (handle_ < 0) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const std::optional<size_t> n =
        ReadAt(handle_, reinterpret_cast<uint8_t*>(chunk), sizeof chunk, static_cast<off_t>(bytes.size()));
    if (!n || bytes.size() + *n > maxBytes) return std::nullopt;
    bytes.append(chunk, *n);
    if (*n < sizeof chunk) return bytes;
  }
}

bool GameFile::Sync() { return handle_ >= 0 && ::fsync(handle_) == 0; }

std::optional<GameFile::Identity> GameFile::FileIdentity() const {
  struct stat st;
  if (handle_ < 0 || ::fstat(handle_, &st) != 0) return std::nullopt;
  return Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::optional<GameFile::Identity> FileIdentityOf(const base::PathString& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return GameFile::Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

FlushResult FlushNamedFile(const base::PathString& path, const GameFile::Identity& identity) {
  // fsync flushes the file's data through any descriptor of it, one for reading too.
  std::optional<GameFile> file = GameFile::OpenExistingForReading(path);
  if (!file) return FileIdentityOf(path) ? FlushResult::Failed : FlushResult::NotThatFile;
  if (file->FileIdentity() != identity) return FlushResult::NotThatFile;
  return file->Sync() ? FlushResult::Flushed : FlushResult::Failed;
}

std::optional<base::PathString> FinalPathOf(const base::PathString& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return base::PathString(resolved.get());
}

base::PathString GameFile::FinalPath(const base::PathString& given) const {
  // The path resolved again, and believed only when it leads to this very file.
  const std::optional<base::PathString> resolved = FinalPathOf(given);
  const std::optional<Identity> held = FileIdentity();
  return resolved && held && FileIdentityOf(*resolved) == held ? *resolved : given;
}

std::optional<uint64_t> GameFile::Size() const {
  struct stat st;
  if (handle_ < 0 || ::fstat(handle_, &st) != 0 || st.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<size_t> GameFile::ReadFromStart(uint8_t* data, size_t count) {
  if (handle_ < 0) return std::nullopt;
  return ReadAt(handle_, data, count, 0);
}

bool GameFile::WriteFromStart(const uint8_t* data, size_t count) {
  if (handle_ < 0) return false;
  return WriteAll(handle_, data, count, true);
}

std::optional<FileTime> GameFile::LastWriteTime() const {
  struct stat st;
  if (handle_ < 0 || ::fstat(handle_, &st) != 0) return std::nullopt;
  const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) +
                          static_cast<int64_t>(kUnixEpochInFileTimeSeconds);
  if (seconds < 0) return std::nullopt;
  return FileTime{static_cast<uint64_t>(seconds) * static_cast<uint64_t>(kFileTimeTicksPerSecond) +
                  static_cast<uint64_t>(st.st_mtim.tv_nsec) / kNanosecondsPerFileTimeTick};
}

void GameFile::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = InvalidHandle();
}

std::optional<std::string> ReadWholeFileUnshared(const base::PathString& path) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  for (;;) {
    const size_t used = bytes.size();
    bytes.resize(used + 65536);
    const std::optional<size_t> n =
        ReadAt(fd, reinterpret_cast<uint8_t*>(bytes.data()) + used, 65536, static_cast<off_t>(used));
    if (!n) {
      ::close(fd);
      return std::nullopt;
    }
    bytes.resize(used + *n);
    if (*n < 65536) break;
  }
  ::close(fd);
  return bytes;
}

}  // namespace datafiles
