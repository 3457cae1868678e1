// The data layer's file-system calls through the Win32 API. No std::filesystem: it would link
// the locale machinery into every program.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "datafiles/file_time_win32.h"

namespace datafiles::fs {
namespace {

// A number in decimal digits. (std::to_wstring would bring the runtime's whole wide printf into
// the program.)
std::wstring Decimal(unsigned long value) {
  const std::string digits = std::to_string(value);
  return std::wstring(digits.begin(), digits.end());
}

bool WriteAllTo(HANDLE h, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

int64_t UnixSeconds(const FILETIME& t) { return UnixSecondsFromFileTime(TimeOf(t)); }

bool IsMissingError(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The folder (ending in its separator, or empty) and the name of a path. A name on a drive's
// current folder ("C:Data001.dat") keeps its drive, so that a new file is made beside it.
void SplitFolderAndName(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  if (const std::optional<base::SplitPath> split = base::SplitAtLastSeparator(path)) {
    folder = split->folder;
    name = split->fileName;
  } else if (path.size() >= 2 && path[1] == L':') {
    folder = path.substr(0, 2);
    name = path.substr(2);
  } else {
    folder.clear();
    name = path;
  }
}

// Temporary files of a replace are named "~NAME.<process>-<count>.fbedit.tmp" beside NAME.
const wchar_t kTempEnd[] = L".fbedit.tmp";

// Seconds from `time` to now; a time in the future is no age.
int64_t AgeInSeconds(const FILETIME& time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<int64_t>(TimeOf(now).ticks) - static_cast<int64_t>(TimeOf(time).ticks)) /
         kFileTimeTicksPerSecond;
}

// Removes what killed replaces of `name` left in `folder`: a file still open (a replace
// running in another process holds it without sharing) cannot be deleted and stays, and one
// younger than kStaleTempSeconds may be between its write and its move in another process.
void RemoveStaleTemps(const std::wstring& folder, const std::wstring& name) {
  const std::wstring prefix = L"~" + name + L".";
  const std::wstring end = kTempEnd;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + prefix + L"*" + end).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring candidate = found.cFileName;
    // The pattern also matches short 8.3 names: the long name must have the form itself.
    if (candidate.size() > prefix.size() + end.size() && candidate.compare(0, prefix.size(), prefix) == 0 &&
        candidate.compare(candidate.size() - end.size(), end.size(), end) == 0 &&
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        AgeInSeconds(found.ftLastWriteTime) > kStaleTempSeconds)
      DeleteFileW((folder + candidate).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

base::PathString PathFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::optional<std::string> Utf8FromPath(const base::PathString& path) {
  if (path.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

bool MakeFolders(const base::PathString& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t end = folder.size();
  while (end > 0 && base::IsPathSeparator(folder[end - 1])) --end;
  const size_t cut = folder.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
  // Stop at a drive ("C:") or a share's root; those exist or cannot be made.
  if (cut != std::wstring::npos && cut > 0 && folder[cut - 1] != L':' && !base::IsPathSeparator(folder[cut - 1])) {
    if (!MakeFolders(folder.substr(0, cut))) return false;
  }
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  const DWORD now = GetFileAttributesW(folder.c_str());
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

NewFolder MakeNewFolder(const base::PathString& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr)) return NewFolder::Created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? NewFolder::Exists : NewFolder::Failed;
}

FolderListing ListSubFolders(const base::PathString& folder) {
  FolderListing listing;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    listing.status = IsMissingError(GetLastError()) ? FolderListing::Status::Missing
                                                    : FolderListing::Status::Unreadable;
    return listing;
  }
  listing.status = FolderListing::Status::Unreadable;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return listing;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) listing.status = FolderListing::Status::Listed;  // empty
    return listing;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      listing.folders.push_back({name, UnixSeconds(found.ftLastWriteTime)});
  } while (FindNextFileW(search, &found));
  listing.status = GetLastError() == ERROR_NO_MORE_FILES ? FolderListing::Status::Listed
                                                         : FolderListing::Status::Unreadable;
  FindClose(search);
  return listing;
}

std::optional<std::vector<FileEntry>> ListFiles(const base::PathString& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  std::vector<FileEntry> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return files;  // empty
    return std::nullopt;
  }
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      files.push_back({found.cFileName, UnixSeconds(found.ftLastWriteTime)});
  } while (FindNextFileW(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!complete) return std::nullopt;
  return files;
}

bool RemoveFlatFolder(const base::PathString& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW(Join(folder, name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return RemoveDirectoryW(folder.c_str()) != 0;
}

std::optional<std::string> ReadWholeFileBounded(const base::PathString& path, uint64_t maxBytes) {
  // The one read-only open of the file layer: others may write, delete and rename meanwhile.
  std::optional<GameFile> file = GameFile::OpenExistingForReading(path);
  const std::optional<uint64_t> size = file ? file->Size() : std::nullopt;
  if (!size || *size > maxBytes) return std::nullopt;
  // It may grow while it is read: the bound holds for what is read too.
  return file->ReadAll(maxBytes);
}

std::optional<std::string> ReadWholeFile(const base::PathString& path) {
  return ReadWholeFileBounded(path, UINT64_MAX);
}

bool FileExists(const base::PathString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<FileStamp> StampOf(const base::PathString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return FileStamp{(uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   static_cast<int64_t>(TimeOf(data.ftLastWriteTime).ticks)};
}

bool AnythingAt(const base::PathString& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || !IsMissingError(GetLastError());
}

bool IsLink(const base::PathString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsRealFolder(const base::PathString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool WriteNewFile(const base::PathString& path, std::string_view bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAllTo(h, bytes) && FlushFileBuffers(h);
  ok = CloseHandle(h) && ok;
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

namespace {

// What a replace writes to: the file a link finally names, its folder and its name.
struct ReplaceTarget {
  std::optional<ReplaceResult> refused;  // set when it may not be replaced
  std::wstring finalPath, folder, name;
  bool exists = false;
};

ReplaceTarget CheckTarget(const base::PathString& path, Target target) {
  ReplaceTarget t;
  const auto refuse = [&](ReplaceResult r) {
    t.refused = r;
    return t;
  };
  if (path.empty()) return refuse(ReplaceResult::Failed);
  t.finalPath = path;
  DWORD attributes = GetFileAttributesW(path.c_str());
  t.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!t.exists && (target == Target::MustExist || !IsMissingError(GetLastError()))) return refuse(ReplaceResult::Failed);
  if (t.exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link is followed to the file it finally names; that file is replaced, the link stays.
    t.finalPath = datafiles::FinalPathOf(path).value_or(std::wstring());
    attributes = t.finalPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(t.finalPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return refuse(ReplaceResult::Failed);
  }
  if (t.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return refuse(ReplaceResult::Failed);
  if (t.exists && (attributes & FILE_ATTRIBUTE_READONLY)) return refuse(ReplaceResult::ReadOnly);
  SplitFolderAndName(t.finalPath, t.folder, t.name);
  return t;
}

// A name for a temporary file of this process beside the target, not used before.
std::wstring TempName(const ReplaceTarget& t) {
  static std::atomic<unsigned> counter{0};
  return t.folder + L"~" + t.name + L"." + Decimal(GetCurrentProcessId()) + L"-" + Decimal(counter.fetch_add(1)) +
         kTempEnd;
}

// `bytes` in a new temporary file beside the target, flushed and closed; its path, or nullopt.
std::optional<std::wstring> WriteTemp(const ReplaceTarget& t, std::string_view bytes) {
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TempName(t);
    // No sharing: while it is open, no other replace takes it for a stale one.
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return std::nullopt;
  }
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  bool ok = WriteAllTo(h, bytes) && FlushFileBuffers(h);
  ok = CloseHandle(h) && ok;
  if (!ok) {
    DeleteFileW(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

// ReplaceFileW keeps the old file's security (owner and rights), attributes, creation time,
// alternate streams and file id, and is refused, as any open is, while another program holds
// the file without sharing it. Only a volume that has no such operation (some network shares
// and user-mode file systems answer so) gets a plain move, which gives the new file the
// folder's inherited rights and none of the rest. Any other refusal leaves the old file as it
// was. False when neither took place.
bool PutInPlace(const std::wstring& temp, const std::wstring& finalPath) {
  if (ReplaceFileW(finalPath.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  const DWORD error = GetLastError();
  return (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) &&
         MoveFileExW(temp.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The whole file through `h`, from its start; nullopt when a read fails or it is longer than
// `maxBytes`.
std::optional<std::string> ReadAllThrough(HANDLE h, uint64_t maxBytes) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr) || bytes.size() + got > maxBytes) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

}  // namespace

ReplaceResult ReplaceWholeFile(const base::PathString& path, std::string_view bytes, Target target) {
  const ReplaceTarget t = CheckTarget(path, target);
  if (t.refused) return *t.refused;
  RemoveStaleTemps(t.folder, t.name);
  const std::optional<std::wstring> temp = WriteTemp(t, bytes);
  if (!temp) return ReplaceResult::Failed;
  // A file that is not there yet is moved into place.
  const bool placed = t.exists ? PutInPlace(*temp, t.finalPath)
                               : MoveFileExW(temp->c_str(), t.finalPath.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!placed) {
    DeleteFileW(temp->c_str());
    return ReplaceResult::Failed;
  }
  return ReplaceResult::Replaced;
}

ReplaceResult ReplaceWholeFileMerging(const base::PathString& path, const std::string& readBefore, uint64_t maxBytes,
                                      const Rewrite& rewrite) {
  const ReplaceTarget t = CheckTarget(path, Target::MustExist);
  if (t.refused) return *t.refused;
  RemoveStaleTemps(t.folder, t.name);
  std::string from = readBefore;  // what the new content is made from
  for (int attempt = 0; attempt < kMergeAttempts; ++attempt) {
    const std::optional<std::wstring> temp = WriteTemp(t, rewrite(from));
    if (!temp) return ReplaceResult::Failed;
    // Held from the comparison to the replace: others may read it, and ReplaceFileW may
    // replace it, nobody may write into it. A program writing it this moment is waited for a
    // little.
    HANDLE held = INVALID_HANDLE_VALUE;
    for (int wait = 0; wait < 100; ++wait) {
      held = CreateFileW(t.finalPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
      if (held != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
      Sleep(5);
    }
    const std::optional<std::string> now =
        held == INVALID_HANDLE_VALUE ? std::nullopt : ReadAllThrough(held, maxBytes);
    if (!now) {
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      DeleteFileW(temp->c_str());
      return ReplaceResult::Failed;
    }
    if (*now != from) {
      CloseHandle(held);
      DeleteFileW(temp->c_str());
      from = *now;
      continue;
    }
    // Sharing deletion, the hold does not stop another program moving a new file over the
    // path where the system allows that over an open file (Windows 10 1809 and later; wine and
    // older Windows refuse it): the path must still name the file held. What is left open is a
    // move in the microseconds between this look and ReplaceFileW. (ReplaceFileW with a backup
    // name would keep the file replaced to compare, but it renames twice, and the list is
    // missing in between for a game that reads it then.)
    BY_HANDLE_FILE_INFORMATION heldInfo;
    const std::optional<GameFile::Identity> named = FileIdentityOf(t.finalPath);
    const bool same = GetFileInformationByHandle(held, &heldInfo) && named &&
                      *named == GameFile::Identity{heldInfo.dwVolumeSerialNumber,
                                                   uint64_t(heldInfo.nFileIndexHigh) << 32 | heldInfo.nFileIndexLow};
    const bool placed = same && PutInPlace(*temp, t.finalPath);
    CloseHandle(held);
    if (!same) {  // compared again with the file there now
      DeleteFileW(temp->c_str());
      continue;
    }
    if (!placed) {
      DeleteFileW(temp->c_str());
      return ReplaceResult::Failed;
    }
    return ReplaceResult::Replaced;
  }
  return ReplaceResult::Failed;
}

LocalNow Now() {
  FILETIME utc;
  GetSystemTimeAsFileTime(&utc);
  FILETIME local;
  SYSTEMTIME parts{};
  LocalNow now;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return now;
  now.year = parts.wYear;
  now.month = parts.wMonth;
  now.day = parts.wDay;
  now.hour = parts.wHour;
  now.minute = parts.wMinute;
  now.second = parts.wSecond;
  now.millisecond = parts.wMilliseconds;
  // Ticks of 100 ns; rounded to whole minutes, as zones are.
  constexpr int64_t kTicksPerMinute = 60 * kFileTimeTicksPerSecond;
  const int64_t difference = static_cast<int64_t>(TimeOf(local).ticks) - static_cast<int64_t>(TimeOf(utc).ticks);
  now.utcOffsetMinutes =
      static_cast<int>((difference + (difference >= 0 ? kTicksPerMinute / 2 : -kTicksPerMinute / 2)) / kTicksPerMinute);
  return now;
}

}  // namespace datafiles::fs
