#include "editor/win32/single_instance.h"

namespace editor::win32 {

HANDLE ClaimSingleInstance(const wchar_t* name) {
  if (HANDLE running = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name)) {
    CloseHandle(running);
    return nullptr;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex != nullptr) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      // Another copy created it between the two calls.
      CloseHandle(mutex);
      return nullptr;
    }
    return mutex;
  }
  // A mutex of that name that this user may not open is still another copy's mark.
  if (GetLastError() == ERROR_ACCESS_DENIED) return nullptr;
  // The name belongs to another kind of object: no copy of ours holds it, so the program
  // runs without the lock.
  return INVALID_HANDLE_VALUE;
}

}  // namespace editor::win32
