#include "editor/win32/control_hook.h"

namespace editor::win32 {
namespace {

struct Hook {
  ControlProc proc;
  void* context;
  WNDPROC original;
};

Hook* HookOf(HWND window) { return reinterpret_cast<Hook*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LRESULT CALLBACK HookProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Hook* hook = HookOf(window);
  if (hook == nullptr) return DefWindowProcW(window, message, wparam, lparam);  // never: set before this proc
  if (message == WM_NCDESTROY) {
    // The window's last message: the control gets it, and the record goes.
    const WNDPROC original = hook->original;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete hook;
    return CallWindowProcW(original, window, message, wparam, lparam);
  }
  return hook->proc(hook->context, window, message, wparam, lparam);
}

}  // namespace

bool HookControl(HWND window, ControlProc proc, void* context) {
  if (HookOf(window) != nullptr) return false;  // the window's user data is taken
  auto* hook = new Hook{proc, context, nullptr};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hook));
  hook->original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookProc)));
  if (hook->original == nullptr) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete hook;
    return false;
  }
  return true;
}

LRESULT CallControlOriginal(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Hook* hook = HookOf(window);
  return hook != nullptr ? CallWindowProcW(hook->original, window, message, wparam, lparam)
                         : DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace editor::win32
