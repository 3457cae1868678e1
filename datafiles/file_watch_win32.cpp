// A followed file's looks and reads through the Win32 API.
#include <windows.h>

#include <string>

#include "datafiles/file_time_win32.h"
#include "datafiles/file_watch.h"

namespace datafiles {

// Access 0 reads only metadata, and every sharing flag is given, so the game's opens with data
// access are not refused because of this handle.
std::optional<FileLook> LookAtFile(const base::PathString& path) {
  // No data access: the game's own opens never meet this handle in their sharing checks.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  // FILE_TYPE_DISK turns away pipes, consoles and other devices opened under the path.
  const bool ok = GetFileInformationByHandle(h, &info) != 0 && GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  FileLook look;
  // High and low halves join: high 1 and low 5 give 4294967301.
  look.stamp.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  look.stamp.modified = static_cast<int64_t>(TimeOf(info.ftLastWriteTime).ticks);
  // Volume serial and file index differ when another file takes the name (renamed over it, or
  // deleted and made again), which Look compares against the identity at its last read.
  look.identity.volume = info.dwVolumeSerialNumber;
  look.identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return look;
}

SharedRead ReadWholeFileShared(const base::PathString& path, uint64_t maxBytes) {
  SharedRead read;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Only a missing file or folder counts as Missing; a sharing violation or any other error is
    // Failed, which Look retries at its next look.
    read.status = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SharedRead::Status::Missing
                                                                                 : SharedRead::Status::Failed;
    return read;
  }
  LARGE_INTEGER size;
  // A negative size is refused before the cast to uint64_t below.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart < 0) {
    CloseHandle(h);
    return read;
  }
  if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    CloseHandle(h);
    read.status = SharedRead::Status::TooLarge;
    return read;
  }
  // To the end of the file, which may have grown since its size was taken.
  std::string bytes;
  char chunk[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      CloseHandle(h);
      return read;
    }
    if (got == 0) break;
    // The file may grow while being read: 96 bytes held plus a 10-byte chunk against a limit of
    // 100 ends as TooLarge.
    if (bytes.size() + got > maxBytes) {
      CloseHandle(h);
      read.status = SharedRead::Status::TooLarge;
      return read;
    }
    bytes.append(chunk, got);
  }
  CloseHandle(h);
  read.status = SharedRead::Status::Read;
  read.bytes = std::move(bytes);
  return read;
}

bool HeldForWriting(const base::PathString& path) {
  // Read access that shares no writing fails with a sharing violation while any other handle has
  // write access, and also while another handle shares no reading.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // Any other failure, a missing file among them, counts as not held.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return false;
}

}  // namespace datafiles
