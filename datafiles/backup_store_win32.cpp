// Restore-point storage through the Win32 API. No std::filesystem: it would link the locale
// machinery into every program.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>

#include "datafiles/backup_store.h"

namespace datafiles::backup_store {
namespace {

// 32768 characters is the largest value an environment variable can hold. An unset or empty
// variable returns 0, and a value too long for the buffer returns the size it would need. Each of
// these cases gives an empty string, which callers treat as unset.
std::wstring NonEmptyEnv(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  return n > 0 && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}

// %LOCALAPPDATA% through the known-folder API. shell32 is loaded on the first call only, from
// the system folder, so that starting the program does not pay for it.
std::wstring LocalAppData() {
  // LOAD_LIBRARY_SEARCH_SYSTEM32 loads only the copies in the system folder, never one beside the
  // program.
  HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HMODULE ole = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  std::wstring folder;
  if (shell != nullptr && ole != nullptr) {
    using GetKnownFolder = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    using FreeTaskMemory = void(WINAPI*)(LPVOID);
    auto get = reinterpret_cast<GetKnownFolder>(
        reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath")));
    auto release = reinterpret_cast<FreeTaskMemory>(
        reinterpret_cast<void*>(GetProcAddress(ole, "CoTaskMemFree")));
    PWSTR path = nullptr;
    if (get != nullptr && release != nullptr) {
      // The path is copied into `folder` before the buffer is released.
      if (SUCCEEDED(get(FOLDERID_LocalAppData, 0, nullptr, &path)) && path != nullptr) folder = path;
      // The buffer is released whether or not the call succeeded.
      release(path);
    }
  }
  // Loaded for good: the program may need them again.
  return folder;
}

// Each WriteFile gets at most 1 << 24 bytes (16 MiB), so the cast to DWORD never cuts a length: 40
// MiB goes as 16, 16 and 8. A write of 0 bytes counts as failure, so the loop cannot spin forever.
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

}  // namespace

std::optional<base::PathString> DefaultRoot() {
  const std::wstring chosen = NonEmptyEnv(L"FB_EDIT_BACKUP_DIR");
  if (!chosen.empty()) return chosen;
  const std::wstring local = LocalAppData();
  if (local.empty()) return std::nullopt;
  // Joins the known folder with FB_EDIT and then backups, one separator each.
  return Join(Join(local, L"FB_EDIT"), L"backups");
}

base::PathString PathFromUtf8(std::string_view utf8) {
  // An empty input returns at once, since converting zero characters would be reported as an
  // error.
  if (utf8.empty()) return {};
  // The first call only measures the result; the second fills a buffer of exactly that size. If
  // measuring fails (n <= 0), the result is empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// An empty path is valid and gives "", not nullopt.
std::optional<std::string> Utf8FromPath(const base::PathString& path) {
  if (path.empty()) return std::string();
  // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion, which gives nullopt
  // rather than replaced characters.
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
  // If creating fails, the folder is still accepted when it now exists as a directory, for
  // instance when another process made it meanwhile.
  if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
  const DWORD now = GetFileAttributesW(folder.c_str());
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

NewFolder MakeNewFolder(const base::PathString& folder) {
  // CreateDirectoryW fails with ERROR_ALREADY_EXISTS when the name is taken, so of two processes
  // only one gets Created.
  if (CreateDirectoryW(folder.c_str(), nullptr)) return NewFolder::Created;
  return GetLastError() == ERROR_ALREADY_EXISTS ? NewFolder::Exists : NewFolder::Failed;
}

std::vector<base::PathString> ListFolders(const base::PathString& folder) {
  std::vector<base::PathString> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Reparse points, such as junctions and symbolic links to folders, are left out, so their
    // targets are never treated as restore points.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool RemoveFlatFolder(const base::PathString& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Only entries that are not directories are deleted, and failures are ignored.
      // RemoveDirectoryW then fails if anything is left.
      if (name != L"." && name != L".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW(Join(folder, name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return RemoveDirectoryW(folder.c_str()) != 0;
}

std::optional<std::string> ReadWholeFile(const base::PathString& path) {
  // Sharing read and write lets the game keep the file open, or write to it, while it is copied.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  // Only disk files are read; pipes and character devices are refused.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      CloseHandle(h);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(h);
  return bytes;
}

bool FileExists(const base::PathString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Anything that exists and is not a directory counts as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteNewFile(const base::PathString& path, std::string_view bytes) {
  // CREATE_NEW fails when the path exists, so the DeleteFileW below only removes a file this call
  // created. Sharing 0 keeps others from opening it while it is written.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAllTo(h, bytes) && FlushFileBuffers(h);
  // A failed close counts as a failed write.
  ok = CloseHandle(h) && ok;
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

bool WriteWholeFile(const base::PathString& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    // The name is path.<process id>-<counter>.restore, for example "Memory.dat.4120-0.restore".
    // The process id keeps names apart between processes, and the atomic counter keeps them apart
    // between threads.
    temp = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter.fetch_add(1)) +
           L".restore";
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a name that is already taken earns another of the 100 tries; any other error ends the
    // call at once.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAllTo(h, bytes) && FlushFileBuffers(h);
  ok = CloseHandle(h) && ok;
  // MOVEFILE_REPLACE_EXISTING swaps the new content in over the target. MOVEFILE_WRITE_THROUGH
  // makes the call return only after the move has been flushed.
  if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

LocalNow Now() {
  FILETIME utc;
  GetSystemTimeAsFileTime(&utc);
  FILETIME local;
  SYSTEMTIME parts{};
  LocalNow now;
  // If either conversion fails, every field of the result stays 0.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return now;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  now.year = parts.wYear;
  now.month = parts.wMonth;
  now.day = parts.wDay;
  now.hour = parts.wHour;
  now.minute = parts.wMinute;
  now.second = parts.wSecond;
  now.millisecond = parts.wMilliseconds;
  // Ticks of 100 ns; rounded to whole minutes, as zones are.
  const int64_t difference = ticks(local) - ticks(utc);
  // 600000000 ticks make a minute. Adding half a minute with the difference's own sign, before the
  // division truncates, rounds half away from zero. For UTC+5:30 the difference is 198000000000
  // ticks, which gives 330. For UTC-5 it is -180000000000, which gives -180.
  now.utcOffsetMinutes = static_cast<int>((difference + (difference >= 0 ? 300000000 : -300000000)) / 600000000);
  return now;
}

}  // namespace datafiles::backup_store
