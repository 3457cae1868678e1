// A followed file's looks and reads through POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "datafiles/file_watch.h"

namespace datafiles {

// Uses stat, so a link is judged by the file it leads to; anything but a regular file, or a failed
// stat, gives nullopt.
std::optional<FileLook> LookAtFile(const base::PathString& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileLook look;
  look.stamp.size = static_cast<uint64_t>(st.st_size);
  // Nanoseconds since 1970: tv_sec 2 and tv_nsec 5 give 2000000005, a different unit from the
  // Win32 look's ticks since 1601.
  look.stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  look.identity.volume = static_cast<uint64_t>(st.st_dev);
  look.identity.index = static_cast<uint64_t>(st.st_ino);
  return look;
}

SharedRead ReadWholeFileShared(const base::PathString& path, uint64_t maxBytes) {
  SharedRead read;
  // O_NONBLOCK keeps an open of something like a FIFO from waiting for a writer; the fstat check
  // below then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Only a missing file or folder on the way counts as Missing; any other error leaves the
    // default Failed.
    if (errno == ENOENT || errno == ENOTDIR) read.status = SharedRead::Status::Missing;
    return read;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return read;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    read.status = SharedRead::Status::TooLarge;
    return read;
  }
  std::string bytes;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return read;
    }
    if (got == 0) break;
    // The file may grow after fstat: with maxBytes 100, 96 bytes held and 10 more read, 106 > 100
    // gives TooLarge, and the bytes are dropped.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
      ::close(fd);
      read.status = SharedRead::Status::TooLarge;
      return read;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  read.status = SharedRead::Status::Read;
  read.bytes = std::move(bytes);
  return read;
}

// With no such check, a pending change settles at the first look that finds it unchanged.
bool HeldForWriting(const base::PathString&) { return false; }

}  // namespace datafiles
