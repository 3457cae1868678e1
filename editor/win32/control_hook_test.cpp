// The hook in front of a control's window procedure, against a real window under wine.
#include "editor/win32/control_hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace editor::win32 {
namespace {

struct Seen {
  std::vector<UINT> messages;
};

LRESULT Record(void* context, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static_cast<Seen*>(context)->messages.push_back(message);
  if (message == WM_USER + 1) return 42;  // answered here: the control never sees it
  return CallControlOriginal(window, message, wparam, lparam);
}

TEST(ControlHook, StandsInFrontOfTheControlUntilItIsDestroyed) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  const auto own = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  Seen seen;
  ASSERT_TRUE(HookControl(edit, Record, &seen));
  EXPECT_FALSE(HookControl(edit, Record, &seen)) << "the window's user data is taken";

  // Our procedure sees the message first and passes it on: the edit still answers.
  wchar_t text[8] = {};
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, L"abc");
  EXPECT_EQ(SendMessageW(edit, WM_USER + 1, 0, 0), 42);
  ASSERT_GE(seen.messages.size(), 2u);
  EXPECT_EQ(seen.messages[seen.messages.size() - 2], static_cast<UINT>(WM_GETTEXT));

  // Destroyed, the control gets its last message through its own procedure again.
  EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), own);
  EXPECT_TRUE(DestroyWindow(edit));
  EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_NCDESTROY)), 0);
  EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_DESTROY)), 1);
}

}  // namespace
}  // namespace editor::win32
