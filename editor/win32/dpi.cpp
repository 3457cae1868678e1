/*
 * Looks up the newer DPI calls by name at run time and falls back step by step to older ones.
 * EnableDpiAwareness tries the per-monitor contexts, then shcore's per-process call, then
 * system-wide awareness. DpiForWindow asks the window first, then the screen, then uses
 * kDesignDpi.
 */
#include "editor/win32/dpi.h"

#include <cmath>

#include "base/system_library.h"

namespace editor::win32 {
namespace {

// Uses a module already loaded before loading the system one; nullptr when the module or the
// export is missing.
template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) handle = base::LoadSystemLibrary(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

}  // namespace

void EnableDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set_context = Lookup<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (-4), else _PER_MONITOR_AWARE (-3). Both
    // fail harmlessly when the manifest has already set the awareness.
    if (set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
        set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) {
      return;
    }
    // Awareness already set elsewhere, so the older calls are not tried.
    if (GetLastError() == ERROR_ACCESS_DENIED) return;  // already set (by the manifest)
  }
  using SetAwareness = HRESULT(WINAPI*)(int);
  if (auto set_awareness = Lookup<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
    set_awareness(2);  // PROCESS_PER_MONITOR_DPI_AWARE
    return;
  }
  using SetAware = BOOL(WINAPI*)();
  if (auto set_aware = Lookup<SetAware>(L"user32.dll", "SetProcessDPIAware")) set_aware();
}

UINT DpiForWindow(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  // Static, so the lookup runs once, on the first call.
  static const GetDpi get_dpi = Lookup<GetDpi>(L"user32.dll", "GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    const UINT dpi = get_dpi(window);
    if (dpi != 0) return dpi;
  }
  UINT dpi = kDesignDpi;
  if (HDC screen = GetDC(nullptr)) {
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  // A screen reporting 0 also yields kDesignDpi.
  return dpi != 0 ? dpi : kDesignDpi;
}

int ScalePixels(int value, double factor) {
  // For example, 13 at factor 1.5 gives lround(19.5) = 20, since halves round away from zero.
  return static_cast<int>(std::lround(value * factor));
}

}  // namespace editor::win32
