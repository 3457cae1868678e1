#include "editor/win32/win32_backend.h"

#include "editor/win32/native_dialogs.h"
#include "base/system_library.h"

namespace editor::win32 {

Win32Backend::Win32Backend(ui::TApplication& application, HINSTANCE instance)
    : application_(application), instance_(instance) {
  application_.SetBackend(this);
}

Win32Backend::~Win32Backend() {
  DestroyWindows();
  if (measure_dc_ != nullptr) DeleteDC(measure_dc_);
  if (application_.GetBackend() == this) application_.SetBackend(nullptr);
}

void Win32Backend::RunMessageLoop() {
  MSG message;
  while (!application_.Terminated()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (main_.hwnd != nullptr && (message.hwnd == main_.hwnd || IsChild(main_.hwnd, message.hwnd))) {
      // The menu's short-cut keys, then the dialog manager, which gives the Tab key its
      // meaning among the controls.
      if (HACCEL keys = menu_.Accelerators(); keys != nullptr && TranslateAcceleratorW(main_.hwnd, keys, &message)) continue;
      if (IsDialogMessageW(main_.hwnd, &message)) continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// --- Modal things: they run inside the command that shows them, owned by the window the
// person works in (a form shown modally while one is up) ------------------------------------

bool Win32Backend::RunFileDialog(ui::TFileDialog& dialog) {
  return editor::win32::RunFileDialog(ActiveOwner(), dialog);
}

bool Win32Backend::RunFolderDialog(ui::TFolderDialog& dialog) {
  return editor::win32::RunFolderDialog(ActiveOwner(), dialog);
}

int Win32Backend::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  return ShowMessageBox(ActiveOwner(), text, title, flags);
}

namespace {

// The shell's "open" of a folder or a document, as Explorer's double-click does it.
bool ShellOpen(HWND owner, const base::PathString& path) {
  // shell32 is loaded when first needed, from the system folder (start-up time).
  using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  HMODULE shell = base::LoadSystemLibrary(L"shell32.dll");
  auto execute = shell != nullptr ? reinterpret_cast<ShellExecuteFn>(
                                        reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")))
                                  : nullptr;
  if (execute == nullptr) return false;
  // Above 32: the window was asked for.
  return reinterpret_cast<INT_PTR>(execute(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace

bool Win32Backend::OpenFolder(const base::PathString& folder) { return ShellOpen(ActiveOwner(), folder); }

bool Win32Backend::OpenDocument(const base::PathString& path) { return ShellOpen(ActiveOwner(), path); }

bool Win32Backend::KeepResponding() {
  // Taking messages off the queue is what tells Windows the window still answers (no
  // "応答なし"); messages sent from other threads and programs are handled inside PeekMessage.
  // The person's keys and clicks are dropped, Esc ends the wait; the windows are painted.
  bool escape = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
  while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  while (PeekMessageW(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
  }
  while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
  return !escape;
}

}  // namespace editor::win32
