// The data layer's file-system calls through POSIX.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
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

ReplaceResult ReplaceWholeFile(const base::PathString& path, std::string_view bytes, Target target) {
  if (path.empty()) return ReplaceResult::Failed;
  // A link is followed to the file it finally names; that file is replaced, the link stays.
  std::string finalPath = path;
  struct stat st;
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return ReplaceResult::Failed;
  if (exists && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved || ::stat(resolved.get(), &st) != 0) return ReplaceResult::Failed;  // a dangling link
    finalPath = resolved.get();
  }
  if (!exists && target == Target::MustExist) return ReplaceResult::Failed;
  if (exists && !S_ISREG(st.st_mode)) return ReplaceResult::Failed;
  // The same refusal as the game file's open for writing, without opening it.
  if (exists && ::access(finalPath.c_str(), W_OK) != 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? ReplaceResult::ReadOnly : ReplaceResult::Failed;

  const std::string folder = FolderPart(finalPath);
  const std::string fileName = base::FileNamePart(finalPath);
  RemoveStaleTemps(folder, fileName);
  std::string temp = folder + TempPrefix(fileName) + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ReplaceResult::Failed;
  const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
  // The new file takes the old one's owner and group where the system allows it (root
  // rewriting a player's file must leave it the player's, or the game could not write it).
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) (void)!::fchown(fd, st.st_uid, st.st_gid);
  bool ok = ::fchmod(fd, mode) == 0 && WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), finalPath.c_str()) != 0) {
    ::unlink(temp.c_str());
    return ReplaceResult::Failed;
  }
  // The rename itself reaches the medium with the folder.
  SyncFolder(folder);
  return ReplaceResult::Replaced;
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
