// The folder of the restore points on Windows: FB_EDIT_BACKUP_DIR, else the local application
// data known folder.
#include "datafiles/backup_folder.h"

#include <windows.h>

#include <shlobj.h>

#include <iterator>
#include <string>

#include "base/system_library.h"
#include "datafiles/file_system.h"

namespace datafiles {
namespace {

std::wstring NonEmptyEnv(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  return n > 0 && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}

// %LOCALAPPDATA% through the known-folder API. shell32 is loaded on the first call only, so
// that starting the program does not pay for it; it stays loaded, the program may need it again.
std::wstring LocalAppData() {
  HMODULE shell = base::LoadSystemLibrary(L"shell32.dll");
  HMODULE ole = base::LoadSystemLibrary(L"ole32.dll");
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
      if (SUCCEEDED(get(FOLDERID_LocalAppData, 0, nullptr, &path)) && path != nullptr) folder = path;
      release(path);
    }
  }
  return folder;
}

}  // namespace

std::optional<base::PathString> DefaultBackupRoot() {
  const std::wstring chosen = NonEmptyEnv(L"FB_EDIT_BACKUP_DIR");
  if (!chosen.empty()) return chosen;
  const std::wstring local = LocalAppData();
  if (local.empty()) return std::nullopt;
  return fs::Join(fs::Join(local, L"FB_EDIT"), L"backups");
}

}  // namespace datafiles
