// The writers' lock through LockFileEx(): held by the open handle, dropped when the process ends.
#include <windows.h>

#include "datafiles/writer_lock.h"

namespace datafiles {

WriterLock::Handle WriterLock::InvalidHandle() { return INVALID_HANDLE_VALUE; }

WriterLock::Status WriterLock::LockFile(const base::PathString& path, std::chrono::milliseconds wait, Handle& handle) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link put in the lock's place is opened itself, and refused.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Status::Failed;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    CloseHandle(h);
    return Status::Failed;
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      handle = h;
      return Status::Held;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) break;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The window is not left without answer meanwhile: KeepWaiting lets it paint.
    if (waited >= wait || !KeepWaiting(waited)) {
      CloseHandle(h);
      return Status::Busy;
    }
    Sleep(5);
  }
  CloseHandle(h);
  return Status::Failed;
}

void WriterLock::UnlockFile(Handle handle) {
  if (handle != InvalidHandle()) CloseHandle(handle);  // closing drops the lock
}

}  // namespace datafiles
