#include "editor/win32/hand_over.h"

#include <stdlib.h>

#include <vector>

#include "base/paths.h"
#include "base/system_library.h"

namespace editor::win32 {
namespace {

// How often a second start looks for the running copy's window while it waits.
constexpr DWORD kLookAgainMs = 100;

HANDLE MarkValue() { return reinterpret_cast<HANDLE>(kOpenFileTag); }

// The window the person works in, in front: a dialog or message box open over it, else the
// window itself, restored if it was minimised.
void BringForward(HWND window) {
  if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);  // not waiting on a busy copy
  HWND popup = GetLastActivePopup(window);
  if (popup == nullptr || !IsWindowVisible(popup)) popup = window;
  SetForegroundWindow(popup);
}

// Whether the mutex `name` still exists (one that this user may not open counts).
bool MutexExists(const wchar_t* name) {
  if (HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name)) {
    CloseHandle(mutex);
    return true;
  }
  return GetLastError() != ERROR_FILE_NOT_FOUND;
}

// Sleeps `ms` while taking this thread's messages: a thread that took none for seconds counts
// as hung, and the box shown after a long wait would not answer a screen reader or a tool at
// first.
void WaitTakingMessages(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
}

}  // namespace

std::optional<std::wstring> FileOnCommandLine() {
  // The C run-time splits the command line by the platform's rules for wWinMain too.
  if (__argc < 2 || __wargv == nullptr || __wargv[1] == nullptr || __wargv[1][0] == L'\0') return std::nullopt;
  return base::AbsolutePath(__wargv[1]);
}

bool MarkAsReceiver(HWND window) { return SetPropW(window, kHandOverProperty, MarkValue()) != FALSE; }

void UnmarkReceiver(HWND window) { RemovePropW(window, kHandOverProperty); }

HWND FindReceiver(const wchar_t* window_class) {
  // Another program's window may have our class's name too: only the mark tells ours.
  for (HWND window = FindWindowExW(nullptr, nullptr, window_class, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, window_class, nullptr)) {
    if (GetPropW(window, kHandOverProperty) == MarkValue()) return window;
  }
  return nullptr;
}

HandOver HandToRunningCopy(const std::wstring& path, DWORD patience_ms, const wchar_t* window_class,
                           const wchar_t* mutex_name) {
  // Against this start's folder, where the person named the file.
  const std::wstring absolute = base::AbsolutePath(path);
  if (absolute.empty() || absolute.size() + 1 > kMaxHandedPathUnits) return HandOver::kRefused;
  // The copy that holds the single-copy mark may still be building its window (Explorer
  // starts one copy per file opened together).
  const ULONGLONG start = GetTickCount64();
  HWND window = FindReceiver(window_class);
  while (window == nullptr) {
    // A copy that was ending when this one started will never show a window.
    if (!MutexExists(mutex_name)) return HandOver::kNoCopy;
    if (GetTickCount64() - start >= patience_ms) return HandOver::kNoWindow;
    WaitTakingMessages(kLookAgainMs);
    window = FindReceiver(window_class);
  }
  // The running copy may bring itself to the front only when this copy, which the person
  // just started, lets it.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  COPYDATASTRUCT data{};
  data.dwData = kOpenFileTag;
  data.cbData = static_cast<DWORD>((absolute.size() + 1) * sizeof(wchar_t));
  data.lpData = const_cast<wchar_t*>(absolute.c_str());
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                           SMTO_ABORTIFHUNG, 10000, &answer);
  if (sent == 0 || answer != TRUE) return HandOver::kRefused;
  BringForward(window);
  return HandOver::kHanded;
}

void ShowHandOverFailure(const std::wstring& path) {
  const std::wstring text = L"起動中のエディタにファイルを渡せませんでした。\n" + path;
  MessageBoxW(nullptr, text.c_str(), L"エラー", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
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
  std::wstring path(text, length);
  // A relative name would be taken against this copy's folder, not the sender's.
  if (!base::IsAbsolutePath(path)) return std::nullopt;
  return path;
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
      if (query(drop, 0, buffer.data(), length + 1) == length) first = base::AbsolutePath(std::wstring(buffer.data(), length));
    }
  }
  if (finish != nullptr) finish(drop);
  return first;
}

}  // namespace editor::win32
