#include "editor/win32/control_hook.h"

#include <commctrl.h>

#include <memory>

namespace editor::win32 {
namespace {

struct Hook {
  ControlProc proc;
  void* context;
  WNDPROC original;  // nullptr: in front through comctl32's subclass
};

// The messages our procedures handle on this thread, innermost first. CallControlOriginal
// passes a message on the way it came in without asking the window again: its user data may
// be someone else's, and the subclass chain is comctl32's to follow.
struct Frame {
  HWND window;
  const Hook* hook;
  Frame* outer;
};
thread_local Frame* innermost = nullptr;

// comctl32 tells subclasses of one procedure apart by this number.
constexpr UINT_PTR kSubclassId = 1;
// Marks a control that has our subclass (looked up only when the user data is taken).
constexpr wchar_t kSubclassedProperty[] = L"FB_EDIT.Hooked";

LRESULT Handle(const Hook& hook, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Frame frame{window, &hook, innermost};
  innermost = &frame;
  struct Leave {
    Frame& frame;
    ~Leave() { innermost = frame.outer; }
  } leave{frame};
  return hook.proc(hook.context, window, message, wparam, lparam);
}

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
  return Handle(*hook, window, message, wparam, lparam);
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                              DWORD_PTR data) {
  auto* hook = reinterpret_cast<Hook*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, SubclassProc, id);
    RemovePropW(window, kSubclassedProperty);
    delete hook;
    return DefSubclassProc(window, message, wparam, lparam);
  }
  return Handle(*hook, window, message, wparam, lparam);
}

}  // namespace

bool HookControl(HWND window, ControlProc proc, void* context) {
  if (window == nullptr || GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(HookProc))
    return false;
  auto hook = std::make_unique<Hook>(Hook{proc, context, nullptr});
  if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hook.get()));
    hook->original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookProc)));
    if (hook->original != nullptr) {
      hook.release();  // deleted at WM_NCDESTROY
      return true;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  // The user data is taken, or the window refused our procedure: comctl32's subclass, unless
  // one of ours is there already.
  if (GetPropW(window, kSubclassedProperty) != nullptr) return false;
  if (!SetWindowSubclass(window, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(hook.get()))) return false;
  SetPropW(window, kSubclassedProperty, reinterpret_cast<HANDLE>(hook.release()));  // deleted at WM_NCDESTROY
  return true;
}

LRESULT CallControlOriginal(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  for (const Frame* frame = innermost; frame != nullptr; frame = frame->outer) {
    if (frame->window != window) continue;
    return frame->hook->original != nullptr ? CallWindowProcW(frame->hook->original, window, message, wparam, lparam)
                                            : DefSubclassProc(window, message, wparam, lparam);
  }
  // Not from inside our procedure: the control's own, behind our hook, if it has one.
  if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(HookProc)) {
    if (Hook* hook = HookOf(window)) return CallWindowProcW(hook->original, window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace editor::win32
