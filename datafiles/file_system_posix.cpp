// The data layer's file-system calls through POSIX.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "datafiles/file_system.h"

namespace datafiles::fs {
namespace {

bool WriteAllTo(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderPart(const base::PathString& path) {
  const std::optional<base::SplitPath> split = base::SplitAtLastSeparator(path);
  return split ? split->folder : std::string("./");
}

void SyncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Temporary files of a replace are named ".NAME.fbedit-XXXXXX" beside NAME.
std::string TempPrefix(const std::string& fileName) { return "." + fileName + ".fbedit-"; }

// Removes what killed replaces of `fileName` left in `folder`. A temporary file younger than
// kStaleTempSeconds may belong to a replace still running in another process.
void RemoveStaleTemps(const std::string& folder, const std::string& fileName) {
  const std::string prefix = TempPrefix(fileName);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleTempSeconds)
      ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace

base::PathString PathFromUtf8(std::string_view utf8) { return base::PathString(utf8); }

std::optional<std::string> Utf8FromPath(const base::PathString& path) {
  // Names are bytes here; only well-formed UTF-8 goes into a manifest, which the JSON
  // writer checks.
  return path;
}

bool MakeFolders(const base::PathString& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t cut = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut))) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

NewFolder MakeNewFolder(const base::PathString& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return NewFolder::Created;
  return errno == EEXIST ? NewFolder::Exists : NewFolder::Failed;
}

FolderListing ListSubFolders(const base::PathString& folder) {
  FolderListing listing;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    listing.status = errno == ENOENT ? FolderListing::Status::Missing : FolderListing::Status::Unreadable;
    return listing;
  }
  listing.status = FolderListing::Status::Listed;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::lstat(Join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      listing.folders.push_back({name, static_cast<int64_t>(st.st_mtime)});
    errno = 0;
  }
  if (errno != 0) listing.status = FolderListing::Status::Unreadable;
  ::closedir(dir);
  return listing;
}

std::optional<std::vector<FileEntry>> ListFiles(const base::PathString& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<FileEntry> files;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st;
    if (name != "." && name != ".." && ::stat(Join(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back({name, static_cast<int64_t>(st.st_mtime)});
    errno = 0;
  }
  const bool complete = errno == 0;
  ::closedir(dir);
  if (!complete) return std::nullopt;
  return files;
}

bool RemoveFlatFolder(const base::PathString& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink(Join(folder, name).c_str());  // a folder stays
    }
    ::closedir(dir);
  }
  return ::rmdir(folder.c_str()) == 0;
}

std::optional<std::string> ReadWholeFileBounded(const base::PathString& path, uint64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // It may grow while it is read: the bound holds for what is read too.
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> ReadWholeFile(const base::PathString& path) {
  return ReadWholeFileBounded(path, UINT64_MAX);
}

bool FileExists(const base::PathString& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileStamp> StampOf(const base::PathString& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool AnythingAt(const base::PathString& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsLink(const base::PathString& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRealFolder(const base::PathString& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteNewFile(const base::PathString& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

namespace {

// What a replace writes to: the file a link finally names, its folder and what it is now.
struct ReplaceTarget {
  std::optional<ReplaceResult> refused;  // set when it may not be replaced
  std::string finalPath, folder, fileName;
  bool exists = false;
  struct stat st {};
};

ReplaceTarget CheckTarget(const base::PathString& path, Target target) {
  ReplaceTarget t;
  const auto refuse = [&](ReplaceResult r) {
    t.refused = r;
    return t;
  };
  if (path.empty()) return refuse(ReplaceResult::Failed);
  // A link is followed to the file it finally names; that file is replaced, the link stays.
  t.finalPath = path;
  t.exists = ::lstat(path.c_str(), &t.st) == 0;
  if (!t.exists && errno != ENOENT) return refuse(ReplaceResult::Failed);
  if (t.exists && S_ISLNK(t.st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved || ::stat(resolved.get(), &t.st) != 0) return refuse(ReplaceResult::Failed);  // a dangling link
    t.finalPath = resolved.get();
  }
  if (!t.exists && target == Target::MustExist) return refuse(ReplaceResult::Failed);
  if (t.exists && !S_ISREG(t.st.st_mode)) return refuse(ReplaceResult::Failed);
  // The same refusal as the game file's open for writing, without opening it.
  if (t.exists && ::access(t.finalPath.c_str(), W_OK) != 0)
    return refuse(errno == EACCES || errno == EPERM || errno == EROFS ? ReplaceResult::ReadOnly : ReplaceResult::Failed);
  t.folder = FolderPart(t.finalPath);
  t.fileName = base::FileNamePart(t.finalPath);
  return t;
}

// `bytes` in a new temporary file beside the target, flushed and closed; its path, or nullopt.
std::optional<std::string> WriteTemp(const ReplaceTarget& t, std::string_view bytes) {
  std::string temp = t.folder + TempPrefix(t.fileName) + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const mode_t mode = t.exists ? (t.st.st_mode & 07777) : 0644;
  // The new file takes the old one's owner and group where the system allows it (root
  // rewriting a player's file must leave it the player's, or the game could not write it).
  if (t.exists && (t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid()))
    (void)!::fchown(fd, t.st.st_uid, t.st.st_gid);
  bool ok = ::fchmod(fd, mode) == 0 && WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

// Swaps the two names atomically: each then names the other's file. False (errno set) where
// the system or the file system has no such operation.
bool ExchangeNames(const std::string& a, const std::string& b) {
#if defined(__linux__) && defined(SYS_renameat2)
  constexpr unsigned kRenameExchange = 1u << 1;  // RENAME_EXCHANGE of <linux/fs.h>
  return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), kRenameExchange) == 0;
#else
  (void)a, (void)b;
  errno = ENOSYS;
  return false;
#endif
}

// Waits (at most a second) until no process has the file at `path` open for writing: a read
// lease can be had only then. So a file is not read halfway through another program's write
// in place (truncated, then written), and an old file swapped away under a temporary name,
// which no program can open anew, is compared only once every program that opened it before
// has finished writing. Without leases (not the file's owner and no CAP_LEASE; a file system
// without them) this returns at once, and neither is guarded. The lease is given back at once;
// a program opening the file for writing meanwhile waits those microseconds, and the signal
// that tells of it is SIGURG, which is ignored unless a handler is set.
void WaitForWritersToClose(const std::string& path) {
#ifdef F_SETLEASE
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  if (::fcntl(fd, F_SETSIG, SIGURG) == 0) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        break;
      }
      if (errno != EAGAIN) break;  // no leases here
      ::usleep(5000);
    }
  }
  ::close(fd);
#else
  (void)path;
#endif
}

}  // namespace

ReplaceResult ReplaceWholeFile(const base::PathString& path, std::string_view bytes, Target target) {
  const ReplaceTarget t = CheckTarget(path, target);
  if (t.refused) return *t.refused;
  RemoveStaleTemps(t.folder, t.fileName);
  const std::optional<std::string> temp = WriteTemp(t, bytes);
  if (!temp) return ReplaceResult::Failed;
  if (::rename(temp->c_str(), t.finalPath.c_str()) != 0) {
    ::unlink(temp->c_str());
    return ReplaceResult::Failed;
  }
  // The rename itself reaches the medium with the folder.
  SyncFolder(t.folder);
  return ReplaceResult::Replaced;
}

ReplaceResult ReplaceWholeFileMerging(const base::PathString& path, const std::string& readBefore, uint64_t maxBytes,
                                      const Rewrite& rewrite) {
  const ReplaceTarget t = CheckTarget(path, Target::MustExist);
  if (t.refused) return *t.refused;
  RemoveStaleTemps(t.folder, t.fileName);
  std::string from = readBefore;    // what the new content is made from
  std::string atPath = readBefore;  // what the path is believed to hold
  for (int attempt = 0; attempt < kMergeAttempts; ++attempt) {
    const std::string bytes = rewrite(from);
    const std::optional<std::string> temp = WriteTemp(t, bytes);
    if (!temp) return ReplaceResult::Failed;
    // The comparison, immediately before the swap, of the file as no program is writing it.
    WaitForWritersToClose(t.finalPath);
    const std::optional<std::string> now = ReadWholeFileBounded(t.finalPath, maxBytes);
    if (!now) {
      ::unlink(temp->c_str());
      return ReplaceResult::Failed;
    }
    if (*now != atPath) {
      ::unlink(temp->c_str());
      from = atPath = *now;
      continue;
    }
    if (!ExchangeNames(*temp, t.finalPath)) {
      // No exchange here (another system, a file system without it): a plain rename, which
      // loses a rewrite made in the microseconds since the comparison.
      const bool refused = errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP;
      if (refused || ::rename(temp->c_str(), t.finalPath.c_str()) != 0) {
        ::unlink(temp->c_str());
        return ReplaceResult::Failed;
      }
      SyncFolder(t.folder);
      return ReplaceResult::Replaced;
    }
    // The old file is under the temporary name now; whatever was written into it since the
    // comparison is seen here.
    WaitForWritersToClose(*temp);
    const std::optional<std::string> old = ReadWholeFileBounded(*temp, maxBytes);
    if (old && *old == atPath) {
      ::unlink(temp->c_str());
      SyncFolder(t.folder);
      return ReplaceResult::Replaced;
    }
    if (!old) return ReplaceResult::Failed;  // left beside it, removed as a stale temporary later
    ::unlink(temp->c_str());
    // Rewritten in between: made again from that rewrite; the path holds ours meanwhile.
    from = *old;
    atPath = bytes;
    if (attempt + 1 == kMergeAttempts) {
      // Given up: the other program's last rewrite goes back in place.
      ReplaceWholeFile(t.finalPath, from, Target::MustExist);
      return ReplaceResult::Failed;
    }
  }
  return ReplaceResult::Failed;
}

LocalNow Now() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  tzset();
  struct tm local {};
  localtime_r(&seconds, &local);
  LocalNow now;
  now.year = local.tm_year + 1900;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec;
  now.millisecond = static_cast<int>(tv.tv_usec / 1000);
  now.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return now;
}

}  // namespace datafiles::fs
