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
  if (message == WM_USER + 2) {
    // A message to the same window from inside our procedure is passed on by its own way,
    // and the outer one still reaches the control afterwards.
    wchar_t inner[8] = {};
    SendMessageW(window, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(inner));
    return CallControlOriginal(window, WM_GETTEXTLENGTH, 0, 0) * 10 + (inner[0] == L'a' ? 1 : 0);
  }
  return CallControlOriginal(window, message, wparam, lparam);
}

// Our own record behind GWLP_USERDATA; comctl32's subclass when another program holds the
// user data already, which it keeps.
TEST(ControlHook, StandsInFrontOfTheControlUntilItIsDestroyed) {
  for (const LONG_PTR foreign : {LONG_PTR(0), LONG_PTR(0x5EED)}) {
    SCOPED_TRACE(foreign == 0 ? "user data free" : "user data taken");
    HWND edit = CreateWindowExW(0, L"EDIT", L"abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetWindowLongPtrW(edit, GWLP_USERDATA, foreign);
    Seen seen;
    ASSERT_TRUE(HookControl(edit, Record, &seen));
    EXPECT_FALSE(HookControl(edit, Record, &seen)) << "one of ours is there already";
    if (foreign != 0) {
      EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), foreign);
    }

    // Our procedure sees the message first and passes it on: the edit still answers.
    wchar_t text[8] = {};
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, L"abc");
    EXPECT_EQ(SendMessageW(edit, WM_USER + 1, 0, 0), 42);
    ASSERT_GE(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[seen.messages.size() - 2], static_cast<UINT>(WM_GETTEXT));
    EXPECT_EQ(SendMessageW(edit, WM_USER + 2, 0, 0), 31);

    // Typed text reaches the control through us.
    SendMessageW(edit, WM_CHAR, L'd', 1);
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_CHAR)), 1);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 4);

    // Destroyed, the control gets its last message through its own procedure again.
    EXPECT_TRUE(DestroyWindow(edit));
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_NCDESTROY)), 0);
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), static_cast<UINT>(WM_DESTROY)), 1);
  }
}

}  // namespace
}  // namespace editor::win32
