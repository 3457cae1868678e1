#pragma once
// How much higher a window's menu bar is than its first row: 0 while the bar fits on one row.
// A narrow window's bar wraps its items onto more rows, which take their height from the
// window's inside; the editor's window grows by them (and its tests allow for them).
#include <windows.h>

#include <algorithm>

namespace editor::win32 {

inline int MenuRowsBelowFirst(HWND window) {
  HMENU menu = GetMenu(window);
  const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
  if (count <= 1) return 0;
  MENUBARINFO first{};
  first.cbSize = sizeof first;
  MENUBARINFO last{};
  last.cbSize = sizeof last;
  if (!GetMenuBarInfo(window, OBJID_MENU, 1, &first) || !GetMenuBarInfo(window, OBJID_MENU, count, &last)) return 0;
  return std::max(0, static_cast<int>(last.rcBar.bottom - first.rcBar.bottom));
}

}  // namespace editor::win32
