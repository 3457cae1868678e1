#include "editor/win32/hand_over.h"

#include <stdlib.h>

#include <vector>

#include "base/system_library.h"

namespace editor::win32 {

std::optional<std::wstring> FileOnCommandLine() {
  // The C run-time splits the command line by the platform's rules for wWinMain too.
  if (__argc < 2 || __wargv == nullptr || __wargv[1] == nullptr || __wargv[1][0] == L'\0') return std::nullopt;
  return std::wstring(__wargv[1]);
}

bool HandToRunningCopy(const std::wstring& path, const wchar_t* window_class) {
  if (path.size() + 1 > kMaxHandedPathUnits) return false;
  HWND window = FindWindowW(window_class, nullptr);
  if (window == nullptr) return false;
  // The running copy may bring itself to the front only when this copy, which the person
  // just started, lets it.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  COPYDATASTRUCT data{};
  data.dwData = kOpenFileTag;
  data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(path.c_str());
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_ABORTIFHUNG, 10000, &answer);
  if (sent == 0 || answer != TRUE) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

std::optional<std::wstring> PathFromCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kOpenFileTag || data->lpData == nullptr) return std::nullopt;
  if (data->cbData < 2 * sizeof(wchar_t) || data->cbData % sizeof(wchar_t) != 0 ||
      data->cbData > kMaxHandedPathUnits * sizeof(wchar_t))
    return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(data->lpData);
  const size_t units = data->cbData / sizeof(wchar_t);
  size_t length = 0;
  while (length < units && text[length] != L'\0') ++length;
  if (length == units || length == 0) return std::nullopt;  // no zero inside, or empty
  return std::wstring(text, length);
}

std::optional<std::wstring> FirstDroppedFile(HDROP drop) {
  // shell32 is loaded when a first file is dropped, not at start.
  using QueryFn = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
  using FinishFn = void(WINAPI*)(HDROP);
  HMODULE shell = base::LoadSystemLibrary(L"shell32.dll");
  auto query = shell ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(shell, "DragQueryFileW"))) : nullptr;
  auto finish = shell ? reinterpret_cast<FinishFn>(reinterpret_cast<void*>(GetProcAddress(shell, "DragFinish"))) : nullptr;
  std::optional<std::wstring> first;
  if (query != nullptr && query(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    const UINT length = query(drop, 0, nullptr, 0);
    if (length > 0 && length < kMaxHandedPathUnits) {
      std::vector<wchar_t> buffer(length + 1, L'\0');
      if (query(drop, 0, buffer.data(), length + 1) == length) first = std::wstring(buffer.data(), length);
    }
  }
  if (finish != nullptr) finish(drop);
  return first;
}

}  // namespace editor::win32
