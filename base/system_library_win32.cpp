#include "base/system_library.h"

#include <string>

namespace base {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Windows 7 without the update that knows the flag: the full path in the system folder.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      module = LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str());
    }
  }
  return module;
}

}  // namespace base
