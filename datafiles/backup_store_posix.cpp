// Restore-point storage through POSIX calls.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "datafiles/backup_store.h"

namespace datafiles::backup_store {
namespace {

// An empty value counts as unset, so FB_EDIT_BACKUP_DIR="" falls through to the XDG folders.
const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// write may take fewer bytes than asked, so this loops until all are written. An interrupted call
// is retried. A return of 0 counts as failure, so the loop cannot spin forever.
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

// Makes a finished rename durable by syncing the directory that holds the entry. The folder comes
// from the path: "a" gives ".", "/a" gives "/", "/x/a" gives "/x". If the folder cannot be opened,
// nothing happens.
void SyncFolderOf(const base::PathString& path) {
  const size_t cut = path.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

std::optional<base::PathString> DefaultRoot() {
  if (const char* dir = NonEmptyEnv("FB_EDIT_BACKUP_DIR")) return base::PathString(dir);
  if (const char* state = NonEmptyEnv("XDG_STATE_HOME")) return Join(state, "fbedit/backups");
  if (const char* home = NonEmptyEnv("HOME")) return Join(home, ".local/state/fbedit/backups");
  return std::nullopt;
}

base::PathString PathFromUtf8(std::string_view utf8) { return base::PathString(utf8); }

std::optional<std::string> Utf8FromPath(const base::PathString& path) {
  // Only well-formed UTF-8 goes into a manifest; the check is the JSON writer's.
  return path;
}

// Makes the missing parents first, by recursion, then the folder itself, with mode 0700.
bool MakeFolders(const base::PathString& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // The search starts at size-2 so that one trailing slash is skipped. For "/a/b/" it finds index
  // 2 and the parent is "/a". A cut at 0 means the root, which is not made.
  const size_t cut = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  if (cut != std::string::npos && cut > 0 && !MakeFolders(folder.substr(0, cut))) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  // EEXIST is accepted when another process made the folder between the stat and the mkdir, as
  // long as it is a directory.
  return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

NewFolder MakeNewFolder(const base::PathString& folder) {
  // mkdir is atomic and fails with EEXIST if anything already has the name. That is what keeps two
  // processes from both getting Created.
  if (::mkdir(folder.c_str(), 0700) == 0) return NewFolder::Created;
  return errno == EEXIST ? NewFolder::Exists : NewFolder::Failed;
}

std::vector<base::PathString> ListFolders(const base::PathString& folder) {
  std::vector<base::PathString> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat, not stat, so a symbolic link to a folder is not listed.
    if (::lstat(Join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool RemoveFlatFolder(const base::PathString& folder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // Failed unlinks are ignored here; the rmdir below then fails, so the result still says
      // whether the folder is gone.
      if (name != "." && name != "..") ::unlink(Join(folder, name).c_str());
    }
    ::closedir(dir);
  }
  return ::rmdir(folder.c_str()) == 0;
}

std::optional<std::string> ReadWholeFile(const base::PathString& path) {
  // O_NONBLOCK keeps a FIFO from blocking at open; the fstat below then refuses anything but a
  // regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // A read of 0 bytes is end of file.
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool FileExists(const base::PathString& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteNewFile(const base::PathString& path, std::string_view bytes) {
  // O_EXCL makes the open fail when the path exists, so the unlink below only removes a file this
  // call created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  // A failed close counts as a failed write, because a deferred write error may only show up
  // there.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool WriteWholeFile(const base::PathString& path, std::string_view bytes) {
  struct stat target;
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) return false;
  // The temporary file sits beside the target, on the same file system, so the rename can swap it
  // in whole. mkostemp fills in the six X's with a unique name.
  std::string temp = path + ".restore-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file with mode 0600. This copies the permission bits of an existing
  // target, or uses 0644 for a new file.
  const mode_t mode = exists ? (target.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The directory entry is synced only after the rename has succeeded.
  SyncFolderOf(path);
  return true;
}

LocalNow Now() {
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  const time_t seconds = tv.tv_sec;
  // localtime_r need not read TZ itself; tzset makes it use the current zone.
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
  // Truncated toward zero: a tv_usec of 999999 gives 999.
  now.millisecond = static_cast<int>(tv.tv_usec / 1000);
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330.
  now.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return now;
}

}  // namespace datafiles::backup_store
